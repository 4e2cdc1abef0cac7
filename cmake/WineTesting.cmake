# Test programs of the Windows builds run under Wine through the emulator hook,
# so ctest and gtest discovery work unchanged.
if(WIN32 AND CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/scripts/wine-run.sh" CACHE STRING "" FORCE)
endif()
