# What the Windows build takes from elsewhere. Debian has no mingw builds of
# bzip2 or Boost, so libbz2 and the one compiled part of Boost.Iostreams the
# package reader uses are compiled here from Debian's source packages
# (tools/windows-sources.sh); Boost's header-only parts are the host's
# headers, used as they are; GoogleTest is built from the sources Debian
# ships with it. SQLite and Qt are not needed: the registry and the dialogs
# are the system's.

set(CARPENTIX_WINDOWS_SOURCES ${PROJECT_BINARY_DIR}/windows-sources)
if(NOT EXISTS ${CARPENTIX_WINDOWS_SOURCES}/bzip2/bzlib.c OR NOT EXISTS ${CARPENTIX_WINDOWS_SOURCES}/boost/bzip2.cpp)
  message(STATUS "Getting the sources of libbz2 and Boost.Iostreams from Debian")
  execute_process(
    COMMAND sh ${PROJECT_SOURCE_DIR}/tools/windows-sources.sh ${CARPENTIX_WINDOWS_SOURCES}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "tools/windows-sources.sh failed: run tools/setup-debian.sh, which enables "
                        "Debian's source entries")
  endif()
endif()

# libbz2, as the host's BZip2::BZip2.
set(bzip2_dir ${CARPENTIX_WINDOWS_SOURCES}/bzip2)
add_library(windows_bz2 STATIC
  ${bzip2_dir}/blocksort.c ${bzip2_dir}/huffman.c ${bzip2_dir}/crctable.c ${bzip2_dir}/randtable.c
  ${bzip2_dir}/compress.c ${bzip2_dir}/decompress.c ${bzip2_dir}/bzlib.c)
target_include_directories(windows_bz2 SYSTEM PUBLIC ${bzip2_dir})
target_compile_options(windows_bz2 PRIVATE -O2 -w)
add_library(BZip2::BZip2 ALIAS windows_bz2)

# Boost's headers alone: a folder holding only a link to the host's boost/,
# so that no other host header can reach the cross compiler.
set(boost_headers ${PROJECT_BINARY_DIR}/boost-headers)
file(MAKE_DIRECTORY ${boost_headers})
file(CREATE_LINK /usr/include/boost ${boost_headers}/boost SYMBOLIC)
add_library(windows_boost_headers INTERFACE)
target_include_directories(windows_boost_headers SYSTEM INTERFACE ${boost_headers})
target_compile_definitions(windows_boost_headers INTERFACE BOOST_ALL_NO_LIB)
add_library(Boost::system ALIAS windows_boost_headers)

add_library(windows_boost_iostreams STATIC ${CARPENTIX_WINDOWS_SOURCES}/boost/bzip2.cpp)
target_link_libraries(windows_boost_iostreams PUBLIC windows_boost_headers windows_bz2)
target_compile_options(windows_boost_iostreams PRIVATE -w)
add_library(Boost::iostreams ALIAS windows_boost_iostreams)

# GoogleTest from Debian's own copy of its sources.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

# The programs that run during the build (escaping the .rc sources, packing
# the product, making its data files) run on the build machine: they come
# from the host build.
set(CARPENTIX_HOST_BUILD ${PROJECT_SOURCE_DIR}/build CACHE PATH "The host build that provides the build tools")
foreach(tool tools/rcescape tools/pkgtool resources/make_product_files)
  set(path ${CARPENTIX_HOST_BUILD}/${tool})
  get_filename_component(name ${tool} NAME)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${path} is missing: build the host tools first "
                        "(cmake --build ${CARPENTIX_HOST_BUILD} --target rcescape pkgtool make_product_files)")
  endif()
  add_executable(host_${name} IMPORTED GLOBAL)
  set_target_properties(host_${name} PROPERTIES IMPORTED_LOCATION ${path})
endforeach()
