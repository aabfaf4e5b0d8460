# Writes help2man's include file for quillon-cli's manual page: a COMMANDS section with each
# command's own --help, as the program prints it, so that the page cannot say other than
# the program. The commands are those its top-level --help lists under "Commands:". The
# exit codes, which every help repeats, are left to the top-level part of the page.
#
#   cmake -DQUILLON_CLI=path/to/quillon-cli -DOUTPUT=file.h2m -P CliManualSections.cmake

foreach(_required QUILLON_CLI OUTPUT)
  if(NOT ${_required})
    message(FATAL_ERROR "CliManualSections.cmake needs -D${_required}=...")
  endif()
endforeach()

function(help_of _out)
  execute_process(COMMAND ${QUILLON_CLI} ${ARGN} --help OUTPUT_VARIABLE _text RESULT_VARIABLE _failed)
  if(_failed)
    message(FATAL_ERROR "'quillon-cli ${ARGN} --help' failed: ${_failed}")
  endif()
  set(${_out} "${_text}" PARENT_SCOPE)
endfunction()

# Text as roff shows it unfilled: backslashes and hyphens literal (so that "--end" reads
# and searches as typed), no line taken for a request, nor by help2man for a section.
function(roff_literal _out _text)
  string(REPLACE "\\" "\\e" _text "${_text}")
  string(REPLACE "-" "\\-" _text "${_text}")
  string(REGEX REPLACE "(^|\n)([.'[/])" "\\1\\\\&\\2" _text "${_text}")
  set(${_out} "${_text}" PARENT_SCOPE)
endfunction()

help_of(_general)
string(REGEX MATCH "\nCommands:\n(.*)" _listing "${_general}")
string(REGEX REPLACE "\n\n.*" "" _listing "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "(^|\n)  [a-z]+" _commands "${_listing}")
if(NOT _commands)
  message(FATAL_ERROR "quillon-cli --help lists no commands under 'Commands:'")
endif()

set(_page "[COMMANDS]\nEach command's options, as 'quillon\\-cli COMMAND \\-\\-help' prints them.\n")
foreach(_entry IN LISTS _commands)
  string(STRIP "${_entry}" _command)
  help_of(_help ${_command})
  string(FIND "${_help}" "\nExit codes:\n" _codes)
  if(_codes GREATER -1)
    string(SUBSTRING "${_help}" 0 ${_codes} _help)
  endif()
  string(STRIP "${_help}" _help)
  roff_literal(_help "${_help}")
  string(APPEND _page ".SS ${_command}\n.nf\n${_help}\n.fi\n")
endforeach()

file(WRITE ${OUTPUT} "${_page}")
