# Installing Quillon as a desktop program, and the Debian package made from that install:
#   cmake --install build --prefix /usr/local      or      scripts/package (cpack -G DEB in build/)
# The License window finds LICENSE.txt in ../share/doc/quillon/ beside the executable, so
# the documentation directory stays at that place relative to bin/ whatever the prefix.

include(GNUInstallDirs)

set(QUILLON_APP_ID com.kelvra.Quillon)
set(QUILLON_HOMEPAGE "https://www.kelvra.com/quillon" CACHE STRING "The program's home page, named in its metadata")
# The metadata names the pictures of docs/screenshots/ (scripts/screenshots takes them) by
# their file names under this address, where the web site publishes copies for the
# software centres.
set(QUILLON_SCREENSHOT_URL "${QUILLON_HOMEPAGE}/screenshots" CACHE STRING
    "Where the pictures of docs/screenshots/ are published, for the software centres")
set(QUILLON_MAINTAINER "Kelvra <software@kelvra.com>")
set(_desktop ${PROJECT_SOURCE_DIR}/resources/desktop)
set(_gen ${PROJECT_BINARY_DIR}/install-files)

# --- programs, license, Debian documentation ---
install(TARGETS quillon quillon-cli quillon-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillon RENAME LICENSE.txt)
install(FILES ${_desktop}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillon)

# gzip -n: no name or time stamp in the archive, so that the same input gives the same package.
find_program(QUILLON_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${_gen}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_gen}
  COMMAND ${QUILLON_GZIP} -9nc ${_desktop}/changelog > ${_gen}/changelog.gz
  DEPENDS ${_desktop}/changelog
  COMMENT "Compressing the changelog")

# --- desktop entry, metadata, icons ---
configure_file(${_desktop}/${QUILLON_APP_ID}.metainfo.xml.in ${_gen}/${QUILLON_APP_ID}.metainfo.xml @ONLY)
install(FILES ${_desktop}/${QUILLON_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_gen}/${QUILLON_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(_mark ${PROJECT_SOURCE_DIR}/resources/logo/kelvra-mark.svg)
install(FILES ${_mark} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${QUILLON_APP_ID}.svg)
set(_render ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
    $<TARGET_FILE:quillon_render_resources>)
set(_icons "")
foreach(_size 16 22 24 32 48 64 128 256)
  set(_png ${_gen}/icons/${_size}/${QUILLON_APP_ID}.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_gen}/icons/${_size}
    COMMAND ${_render} png ${_mark} ${_png} ${_size} ${_size}
    DEPENDS quillon_render_resources ${_mark}
    COMMENT "Rendering the ${_size} px program icon" VERBATIM)
  list(APPEND _icons ${_png})
  install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
endforeach()

# --- manual pages, from the programs' own --help and --version ---
find_program(QUILLON_HELP2MAN help2man)
set(_manpages "")
if(QUILLON_HELP2MAN)
  # Each program prints its help without a display; the environment keeps it that way.
  set(_run_env ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0)
  foreach(_entry
      "quillon|operate the Kelvra two-channel source-measure unit|"
      "quillon-cli|operate the Kelvra source-measure unit from the command line|"
      "quillon-sim|simulated Kelvra source-measure unit for trying and testing Quillon|--version-string=${PROJECT_VERSION}")
    string(REPLACE "|" ";" _fields "${_entry}")
    list(GET _fields 0 _program)
    list(GET _fields 1 _summary)
    list(GET _fields 2 _extra)
    set(_page ${_gen}/man/${_program}.1)
    set(_depends ${_program})
    if(_program STREQUAL "quillon-cli")
      # Every command's options, from its own --help (cmake/CliManualSections.cmake).
      set(_sections ${_gen}/man/${_program}.h2m)
      add_custom_command(OUTPUT ${_sections}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_gen}/man
        COMMAND ${_run_env} ${CMAKE_COMMAND} -DQUILLON_CLI=$<TARGET_FILE:${_program}> -DOUTPUT=${_sections}
                -P ${PROJECT_SOURCE_DIR}/cmake/CliManualSections.cmake
        DEPENDS ${_program} ${PROJECT_SOURCE_DIR}/cmake/CliManualSections.cmake
        COMMENT "Collecting the commands' help for the manual page of ${_program}" VERBATIM)
      set(_extra --include=${_sections})
      list(APPEND _depends ${_sections})
    endif()
    add_custom_command(OUTPUT ${_page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_gen}/man
      COMMAND ${_run_env} ${QUILLON_HELP2MAN} --no-info --no-discard-stderr --section=1
              --name=${_summary} ${_extra} --output=${_page} $<TARGET_FILE:${_program}>
      COMMAND ${QUILLON_GZIP} -9nf ${_page}
      DEPENDS ${_depends}
      COMMENT "Writing the manual page of ${_program}" VERBATIM)
    list(APPEND _manpages ${_page}.gz)
    install(FILES ${_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  if(QUILLON_TESTS)
    # The built page, as man shows it, documents every command and the exit codes.
    add_test(NAME man.quillon-cli
             COMMAND ${CMAKE_COMMAND} -DPAGE=${_gen}/man/quillon-cli.1.gz
                     -P ${PROJECT_SOURCE_DIR}/tests/man/check_cli_manual.cmake)
    set_tests_properties(man.quillon-cli PROPERTIES LABELS man TIMEOUT 120)
  endif()
else()
  message(WARNING "help2man was not found: the manual pages are not built or installed "
                  "(apt-get install help2man, then configure again).")
endif()

add_custom_target(quillon_install_files ALL DEPENDS ${_gen}/changelog.gz ${_icons} ${_manpages})
install(FILES ${_gen}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillon)

# --- the Debian package: cpack -G DEB in the build directory ---
set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VENDOR Kelvra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUILLON_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "operate the Kelvra two-channel source-measure unit")
set(CPACK_PACKAGE_HOMEPAGE_URL ${QUILLON_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUILLON_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from what the programs link (dpkg-shlibdeps, from dpkg-dev); the Python
# module adds the interpreter it was built for and numpy.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(QUILLON_PYTHON_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${QUILLON_PYTHON_DEPENDS}")
endif()
# CPack puts the summary above this text and indents each line itself; an empty line
# becomes the " ." that separates paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quillon sets output voltages, ranges and limits of the Kelvra source-measure
unit, shows live voltage and current readings and plots, logs timestamped
readings to tables and files, and runs current-voltage sweeps. The unit is
reached over a USB serial port or over Ethernet.

The package holds the desktop program quillon, the command-line front end
quillon-cli for automation, the Python module quillon for scripts, and
quillon-sim, a simulated unit.")
# cpack installs what the build made; scripts/package and scripts/test-package build the needed
# targets first, so packaging never rebuilds the whole tree on its own.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
