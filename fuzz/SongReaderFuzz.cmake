# The song reader's libFuzzer target; needs clang:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTAVLO_FUZZ_SONG=ON
#   cmake --build build/fuzz --target song_reader_fuzz
#   build/fuzz/song_reader_fuzz -max_total_time=60 fuzz/corpus/song
option(TAVLO_FUZZ_SONG "Build the song reader's libFuzzer target (clang)" OFF)
if(TAVLO_FUZZ_SONG)
  add_executable(song_reader_fuzz ${CMAKE_CURRENT_LIST_DIR}/SongReaderFuzz.cpp
                                  ${CMAKE_SOURCE_DIR}/src/player/SongReader.cpp
                                  ${CMAKE_SOURCE_DIR}/src/player/SongClock.cpp
                                  ${CMAKE_SOURCE_DIR}/src/host/AtomicFile.cpp)
  target_include_directories(song_reader_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(song_reader_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -g)
  target_link_options(song_reader_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
