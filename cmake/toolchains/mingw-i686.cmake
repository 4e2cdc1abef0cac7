# The shipped 32-bit program. Large-address-aware: listings of big volumes
# may need more than 2 GB.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(LORVANE_MINGW_LINKER_FLAGS "-Wl,--large-address-aware")
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
