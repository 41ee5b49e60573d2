# Writes the English names the settings page gives the key commands, for the
# plugin's log lines, as C++ table rows: {"MOUSE_CLICK_AT", "Click at a position"},
# Read from the page's own table (pi/logic.js, one command a line, its `name`
# and `label` on that line), so the log names each command as the page does,
# in English whatever the user's language, without a second copy to keep.
#
#   cmake -DLOGIC=bundle/pi/logic.js -DOUT=<file> -P bundle/command-names.cmake

if(NOT DEFINED LOGIC OR NOT DEFINED OUT)
  message(FATAL_ERROR "command-names: LOGIC and OUT are required")
endif()

file(STRINGS "${LOGIC}" lines REGEX "name: 'MOUSE_")
set(rows "")
set(count 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "name: '(MOUSE_[A-Z0-9_]+)'.*label: '([^'\\\\\"]*)'")
    message(FATAL_ERROR "command-names: no plain label beside the name on this line of ${LOGIC}:\n${line}")
  endif()
  string(APPEND rows "{\"${CMAKE_MATCH_1}\", \"${CMAKE_MATCH_2}\"},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "command-names: no command found in ${LOGIC}")
endif()

file(WRITE "${OUT}" "// Generated from bundle/pi/logic.js by bundle/command-names.cmake.\n${rows}")
