# Every source folder is one library. Its sources are found by globbing so that adding a
# class to a folder needs no edit here; CONFIGURE_DEPENDS makes Ninja notice new files.
function(quillon_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE;SUBDIRS" ${ARGN})
  set(_patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(_subdir IN LISTS ARG_SUBDIRS)
    list(APPEND _patterns ${CMAKE_CURRENT_SOURCE_DIR}/${_subdir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${_subdir}/*.h)
  endforeach()
  file(GLOB _sources CONFIGURE_DEPENDS ${_patterns})
  foreach(_excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _sources ${CMAKE_CURRENT_SOURCE_DIR}/${_excluded})
  endforeach()
  if(_sources)
    add_library(${name} STATIC ${_sources})
    # Includes are written from src/ down: #include "vantorix/Device.h".
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    # Moc must run again when the glob finds a new header: Ninja's automoc step does not
    # notice a changed file list by itself, so drop its stamp when the list changes.
    set(_list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.txt)
    set(_previous "")
    if(EXISTS ${_list_file})
      file(READ ${_list_file} _previous)
    endif()
    if(NOT _previous STREQUAL "${_sources}")
      file(WRITE ${_list_file} "${_sources}")
      file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
    endif()
  else()
    # A folder whose classes are still to come: keeps the dependency graph whole.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test program per tests/<kind>/<name>.cpp, linked against the libraries it tests (and
# only those, so that a test builds while unrelated folders are being worked on).
function(quillon_add_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  get_filename_component(_kind ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE quillon_testsupport ${ARG_LIBS})
  add_test(NAME ${_kind}.${name} COMMAND ${name})
  set_tests_properties(${_kind}.${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUILLON_DISCOVERY_ADDRESS=127.0.0.1"
    LABELS ${_kind} TIMEOUT 300)
endfunction()
