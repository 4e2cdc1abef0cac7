# One warning set for every target of the project; third-party code is built
# without it.
add_library(lorvane_warnings INTERFACE)
target_compile_options(lorvane_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
  -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(LORVANE_WERROR)
  target_compile_options(lorvane_warnings INTERFACE -Werror)
endif()
