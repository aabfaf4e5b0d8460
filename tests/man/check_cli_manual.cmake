# Reads quillon-cli's built manual page with man, as a user would, and fails unless it
# documents every command with its options and the exit codes.
#
#   cmake -DPAGE=build/install-files/man/quillon-cli.1.gz -P check_cli_manual.cmake

if(NOT EXISTS "${PAGE}")
  message(FATAL_ERROR "no manual page at ${PAGE}: build the target quillon_install_files first")
endif()
find_program(MAN man)
if(NOT MAN)
  message(FATAL_ERROR "man is not installed (Debian package man-db; scripts/setup.sh installs it)")
endif()

# No pager, a fixed width and plain ASCII, whatever the terminal and locale of the run.
execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=100 MANPAGER=cat PAGER=cat LC_ALL=C.UTF-8 MAN_KEEP_FORMATTING=
                        ${MAN} -l -P cat ${PAGE}
                OUTPUT_VARIABLE _shown ERROR_VARIABLE _errors RESULT_VARIABLE _failed)
if(_failed)
  message(FATAL_ERROR "man -l ${PAGE} failed (${_failed}): ${_errors}")
endif()
# Bold and underlined letters come as overstrikes when a formatter keeps them.
string(ASCII 8 _backspace)
string(REGEX REPLACE ".${_backspace}" "" _shown "${_shown}")

set(_missing "")
foreach(_expected
    # every command, with its usage line
    "Usage: quillon-cli list" "Usage: quillon-cli info ADDRESS" "Usage: quillon-cli set ADDRESS CHANNEL SETTING VALUE"
    "Usage: quillon-cli measure ADDRESS" "Usage: quillon-cli iv ADDRESS"
    # options of each, hyphens as typed
    "--discovery-address" "--network-only" "--channels LIST" "--smuN-range R" "--vsenseN-osr S" "--secondary-start V"
    "--secondary-current" "--hysteresis"
    # how ranges and sampling rates are given
    "RANGE is the full scale of a current range" "SAMPLES is the number of samples"
    # the exit codes
    "Exit codes" "unexpected failure of the program" "the unit could not be reached" "143" "129")
  string(FIND "${_shown}" "${_expected}" _at)
  if(_at EQUAL -1)
    list(APPEND _missing "'${_expected}'")
  endif()
endforeach()
if(_missing)
  list(JOIN _missing ", " _missing)
  message(FATAL_ERROR "The manual page of quillon-cli lacks ${_missing}. man shows:\n${_shown}")
endif()
message(STATUS "The manual page of quillon-cli documents every command, its options and the exit codes")
