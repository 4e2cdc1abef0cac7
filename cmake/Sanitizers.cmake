# Sanitizers apply to the native build only: mingw-w64 has no ASan runtime.
add_library(lorvane_sanitizers INTERFACE)
if(LORVANE_SANITIZE AND NOT WIN32)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(lorvane_sanitizers INTERFACE ${_san})
  target_link_options(lorvane_sanitizers INTERFACE ${_san})
endif()
# A libFuzzer build instruments the code under test too, so the fuzzers are
# guided by coverage of the scanner and the reader, not of themselves alone.
if(LORVANE_FUZZ AND NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(lorvane_sanitizers INTERFACE -fsanitize=fuzzer-no-link)
endif()
