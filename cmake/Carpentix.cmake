# Build helpers shared by every folder.

# Warnings on and treated as errors in our own code.
function(carpentix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                         -Wno-sign-conversion -Werror)
endfunction()

# A static library of one subsystem from every .cpp of its folder (and of the
# extra folders given), with the project root as include root.
function(carpentix_library target)
  cmake_parse_arguments(ARG "" "" "FOLDERS;LINKS" ${ARGN})
  set(sources)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  carpentix_warnings(${target})
endfunction()

# The build's own tools: built here, or taken from the host build when the
# programs are cross-compiled for Windows.
if(WIN32)
  set(CARPENTIX_RCESCAPE host_rcescape)
  set(CARPENTIX_PKGTOOL host_pkgtool)
  set(CARPENTIX_MAKE_PRODUCT_FILES host_make_product_files)
else()
  set(CARPENTIX_RCESCAPE rcescape)
  set(CARPENTIX_PKGTOOL pkgtool)
  set(CARPENTIX_MAKE_PRODUCT_FILES make_product_files)
endif()

# Compiles .rc sources (UTF-8, see tools/rcescape) into one .res file.
#   carpentix_resources(OUTPUT file.res SOURCES a.rc b.rc DEPENDS files...)
# The sources are concatenated in order into one .rc so that windres makes a
# single .res.
function(carpentix_resources)
  cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES;DEPENDS" ${ARGN})
  set(escaped_files)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(name ${source} NAME_WE)
    set(escaped ${CMAKE_CURRENT_BINARY_DIR}/escaped/${name}.rc)
    add_custom_command(
      OUTPUT ${escaped}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/escaped
      COMMAND ${CARPENTIX_RCESCAPE} ${source} ${escaped}
      DEPENDS ${CARPENTIX_RCESCAPE} ${source}
      COMMENT "Escaping ${name}.rc"
      VERBATIM)
    list(APPEND escaped_files ${escaped})
  endforeach()
  set(all ${CMAKE_CURRENT_BINARY_DIR}/escaped/all-${ARG_OUTPUT}.rc)
  set(includes)
  foreach(file IN LISTS escaped_files)
    string(APPEND includes "#include \"${file}\"\n")
  endforeach()
  file(GENERATE OUTPUT ${all} CONTENT "${includes}")
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${ARG_OUTPUT}
    COMMAND ${WINDRES} --preprocessor=cpp --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED
            --include-dir=${CMAKE_CURRENT_SOURCE_DIR} -J rc -O res ${all}
            ${CMAKE_CURRENT_BINARY_DIR}/${ARG_OUTPUT}
    DEPENDS ${escaped_files} ${ARG_DEPENDS}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    COMMENT "Compiling resources ${ARG_OUTPUT}"
    VERBATIM)
endfunction()

# Gives an executable its resources, so that the program carries them (one
# file). On Windows they are linked in natively, as the system's loader
# expects them; on the POSIX machine they are attached after the link.
function(carpentix_attach_resources target res_file)
  # A changed .res must relink the program.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${res_file})
  if(WIN32)
    get_filename_component(name ${res_file} NAME_WE)
    set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}-${name}.res.obj)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${WINDRES} -J res -O coff ${res_file} ${object}
      DEPENDS ${res_file}
      COMMENT "Linking resources ${name}.res into ${target}"
      VERBATIM)
    target_sources(${target} PRIVATE ${object})
  else()
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND resstamp attach $<TARGET_FILE:${target}> ${res_file}
      VERBATIM)
    add_dependencies(${target} resstamp)
  endif()
endfunction()
