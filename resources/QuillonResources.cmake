# The resources compiled into the widget toolkit: logos and the program icon (rendered from
# our SVG sources at build time), the Open Sans fonts from Debian's fonts-open-sans, both
# stylesheets, and the icon glyphs listed in resources/icons.txt, taken from the pinned npm
# packages in node_modules/.

set(QUILLON_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QUILLON_NODE_MODULES ${PROJECT_SOURCE_DIR}/node_modules CACHE PATH "Where npm ci installed the icon packages")
set(QUILLON_OPEN_SANS_DIR /usr/share/fonts/truetype/open-sans CACHE PATH "Folder holding the Open Sans TrueType files (regular, italic, semibold)")

# A tool of our own renders the bitmaps, so the build needs nothing beyond Qt.
add_executable(quillon_render_resources ${QUILLON_RESOURCES_DIR}/tools/RenderResources.cpp)
target_link_libraries(quillon_render_resources PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(quillon_render_resources PROPERTIES AUTOMOC OFF AUTORCC OFF)

function(_quillon_glyph_source out set name)
  if(set STREQUAL "mdi6")
    set(_path ${QUILLON_NODE_MODULES}/@mdi/svg/svg/${name}.svg)
  elseif(set STREQUAL "mdi5")
    set(_path ${QUILLON_NODE_MODULES}/@mdi/svg-v5/svg/${name}.svg)
  elseif(set STREQUAL "ph-bold")
    set(_path ${QUILLON_NODE_MODULES}/@phosphor-icons/core/assets/bold/${name}-bold.svg)
  else()
    message(FATAL_ERROR "resources/icons.txt: unknown glyph set '${set}' in '${set}/${name}' (known: mdi6, mdi5, ph-bold).")
  endif()
  set(${out} ${_path} PARENT_SCOPE)
endfunction()

function(quillon_add_resources target)
  set(_gen ${CMAKE_CURRENT_BINARY_DIR}/generated-resources)

  # --- checks that turn a missing input into a clear message ---
  foreach(_package @mdi/svg @mdi/svg-v5 @phosphor-icons/core)
    if(NOT EXISTS ${QUILLON_NODE_MODULES}/${_package}/package.json)
      message(FATAL_ERROR
        "The icon package ${_package} is missing from ${QUILLON_NODE_MODULES}.\n"
        "Install the pinned icon packages first: cd ${PROJECT_SOURCE_DIR} && npm ci\n"
        "(scripts/run and scripts/test do this), then configure again.")
    endif()
  endforeach()
  foreach(_font OpenSans-Regular.ttf OpenSans-Italic.ttf OpenSans-Semibold.ttf)
    if(NOT EXISTS ${QUILLON_OPEN_SANS_DIR}/${_font})
      message(FATAL_ERROR
        "${QUILLON_OPEN_SANS_DIR}/${_font} is missing: install the Debian package fonts-open-sans "
        "(apt-get install fonts-open-sans) or point QUILLON_OPEN_SANS_DIR at a folder that holds it.")
    endif()
  endforeach()

  # --- icon glyphs: only those listed are compiled in ---
  set(_list ${QUILLON_RESOURCES_DIR}/icons.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_list})
  file(STRINGS ${_list} _lines)
  set(_glyphs "")
  foreach(_line IN LISTS _lines)
    string(STRIP "${_line}" _line)
    if(_line STREQUAL "" OR _line MATCHES "^#")
      continue()
    endif()
    if(NOT _line MATCHES "^([a-z0-9-]+)/([a-z0-9-]+)$")
      message(FATAL_ERROR "resources/icons.txt: '${_line}' is not of the form set/name.")
    endif()
    set(_set ${CMAKE_MATCH_1})
    set(_name ${CMAKE_MATCH_2})
    _quillon_glyph_source(_source ${_set} ${_name})
    if(NOT EXISTS ${_source})
      message(FATAL_ERROR
        "resources/icons.txt lists ${_set}/${_name}, but ${_source} does not exist. "
        "Check the glyph's name, or run npm ci in ${PROJECT_SOURCE_DIR}.")
    endif()
    set(_copy ${_gen}/icons/${_set}/${_name}.svg)
    if(NOT _copy IN_LIST _glyphs)
      add_custom_command(OUTPUT ${_copy}
        COMMAND ${CMAKE_COMMAND} -E copy ${_source} ${_copy}
        DEPENDS ${_source}
        COMMENT "Icon glyph ${_set}/${_name}"
        VERBATIM)
      set_source_files_properties(${_copy} PROPERTIES QT_RESOURCE_ALIAS icons/${_set}/${_name}.svg)
      list(APPEND _glyphs ${_copy})
    endif()
  endforeach()

  # --- bitmaps rendered from our own SVG sources ---
  set(_logo ${QUILLON_RESOURCES_DIR}/logo)
  set(_render ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
      $<TARGET_FILE:quillon_render_resources>)
  add_custom_command(OUTPUT ${_gen}/kelvra-logo.png
    COMMAND ${_render} png ${_logo}/kelvra-logo-blue.svg ${_gen}/kelvra-logo.png 834 447
    DEPENDS quillon_render_resources ${_logo}/kelvra-logo-blue.svg
    COMMENT "Rendering the Kelvra logo" VERBATIM)
  add_custom_command(OUTPUT ${_gen}/kelvra-logo-tagline.png
    COMMAND ${_render} png ${_logo}/kelvra-logo-tagline.svg ${_gen}/kelvra-logo-tagline.png 630 387
            ${QUILLON_OPEN_SANS_DIR}/OpenSans-Regular.ttf ${QUILLON_OPEN_SANS_DIR}/OpenSans-Semibold.ttf
    DEPENDS quillon_render_resources ${_logo}/kelvra-logo-tagline.svg
    COMMENT "Rendering the Kelvra logo with tagline" VERBATIM)
  add_custom_command(OUTPUT ${_gen}/kelvra.ico
    COMMAND ${_render} ico ${_logo}/kelvra-mark.svg ${_gen}/kelvra.ico 16 24 32 48 64 128 256
    DEPENDS quillon_render_resources ${_logo}/kelvra-mark.svg
    COMMENT "Rendering the Kelvra program icon" VERBATIM)

  set_source_files_properties(${_gen}/kelvra.ico PROPERTIES QT_RESOURCE_ALIAS kelvra-icon)
  set_source_files_properties(${_gen}/kelvra-logo.png PROPERTIES QT_RESOURCE_ALIAS kelvra-logo)
  set_source_files_properties(${_gen}/kelvra-logo-tagline.png PROPERTIES QT_RESOURCE_ALIAS kelvra-logo-tagline)
  set_source_files_properties(${_logo}/kelvra-logo-blue.svg PROPERTIES QT_RESOURCE_ALIAS kelvra-logo-blue-svg)
  set_source_files_properties(${_logo}/kelvra-logo-white.svg PROPERTIES QT_RESOURCE_ALIAS kelvra-logo-white-svg)
  set_source_files_properties(${QUILLON_OPEN_SANS_DIR}/OpenSans-Regular.ttf PROPERTIES QT_RESOURCE_ALIAS open-sans)
  set_source_files_properties(${QUILLON_OPEN_SANS_DIR}/OpenSans-Italic.ttf PROPERTIES QT_RESOURCE_ALIAS open-sans-italic)
  set_source_files_properties(${QUILLON_RESOURCES_DIR}/light.qss PROPERTIES QT_RESOURCE_ALIAS light-stylesheet)
  set_source_files_properties(${QUILLON_RESOURCES_DIR}/dark.qss PROPERTIES QT_RESOURCE_ALIAS dark-stylesheet)

  # The target form keeps the resources registered when linked statically.
  qt_add_resources(${target} quillon_images PREFIX /
    FILES ${_gen}/kelvra.ico ${_gen}/kelvra-logo.png ${_gen}/kelvra-logo-tagline.png
          ${_logo}/kelvra-logo-blue.svg ${_logo}/kelvra-logo-white.svg ${_glyphs}
          ${QUILLON_OPEN_SANS_DIR}/OpenSans-Regular.ttf ${QUILLON_OPEN_SANS_DIR}/OpenSans-Italic.ttf)
  # Stylesheets are text and always stored compressed.
  qt_add_resources(${target} quillon_stylesheets PREFIX /
    OPTIONS --compress 9 --threshold 0
    FILES ${QUILLON_RESOURCES_DIR}/light.qss ${QUILLON_RESOURCES_DIR}/dark.qss)
endfunction()
