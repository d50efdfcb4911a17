// The object that carries the test programs' precompiled GoogleTest headers
// (tests/CMakeLists.txt); it has no code of its own.
