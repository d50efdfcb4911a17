# The sequencer song reader's libFuzzer target; needs clang:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTAVLO_FUZZ_RCP=ON
#   cmake --build build/fuzz --target rcp_reader_fuzz
#   build/fuzz/rcp_reader_fuzz -max_total_time=60 fuzz/corpus/rcp
option(TAVLO_FUZZ_RCP "Build the sequencer song reader's libFuzzer target (clang)" OFF)
if(TAVLO_FUZZ_RCP)
  add_executable(rcp_reader_fuzz ${CMAKE_CURRENT_LIST_DIR}/RcpReaderFuzz.cpp
                                 ${CMAKE_SOURCE_DIR}/src/player/RcpReader.cpp
                                 ${CMAKE_SOURCE_DIR}/src/player/SongClock.cpp)
  target_include_directories(rcp_reader_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(rcp_reader_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -g)
  target_link_options(rcp_reader_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
