# cmake -Dgroff=GROFF -Dpage=PAGE.1 -Dtext=PAGE.txt -P mantext.cmake: renders a manual page as
# plain ASCII text, with no overstriking or escape sequences for bold and underlining, with the
# examples a page gives for Windows (register W set, which a page tests), and
# writes it with CR LF line ends.
execute_process(COMMAND ${groff} -rW1 -man -t -Tascii -P-c -P-b -P-u -P-o ${page}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "groff failed on ${page} (${rc}): ${err}")
endif()
string(REPLACE "\n" "\r\n" out "${out}")
file(WRITE ${text} "${out}")
