# The Windows download, a ZIP that cpack makes of what is installed: the programs in bin/,
# README.txt, and each manual page man/NAME.1 as doc/NAME.txt, plain text that any editor
# shows, for a system with no man reader. Text files have CR LF line ends.
set(CPACK_GENERATOR ZIP)

configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-readme.txt ${PROJECT_BINARY_DIR}/README.txt
  @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

find_program(groff groff)
if(NOT groff)
  message(WARNING "No groff found: the ZIP will lack the manual pages (apt-get install groff-base).")
  return()
endif()
set(pagetexts)
foreach(page ${manpages})
  get_filename_component(name ${page} NAME_WE)
  set(text ${PROJECT_BINARY_DIR}/doc/${name}.txt)
  add_custom_command(OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -Dgroff=${groff} -Dpage=${page} -Dtext=${text}
      -P ${CMAKE_CURRENT_LIST_DIR}/mantext.cmake
    DEPENDS ${page} ${CMAKE_CURRENT_LIST_DIR}/mantext.cmake
    VERBATIM)
  list(APPEND pagetexts ${text})
endforeach()
add_custom_target(pagetexts ALL DEPENDS ${pagetexts})
install(FILES ${pagetexts} DESTINATION doc)
