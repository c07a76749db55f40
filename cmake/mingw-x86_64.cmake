# The same Windows programs for 64-bit Windows (cmake/mingw.cmake): they run
# under a 64-bit Wine where 32-bit programs cannot run.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
