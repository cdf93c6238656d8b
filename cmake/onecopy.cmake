# Fails when the workbook module defines a function or a global that vdump itself defines: the
# module is to take all of vdump's code (its stop flag above all) from the program that loads it,
# never to carry a copy of its own. Run as cmake -Dnm=NM -Dmodule=SO -Dprogram=EXE -P onecopy.cmake.
cmake_minimum_required(VERSION 3.25)

function(strong file out)
  execute_process(COMMAND ${nm} --defined-only --extern-only ${file} OUTPUT_VARIABLE text
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${nm} could not read ${file}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${text}")
  set(names)
  foreach(line ${lines})
    # Weak and unique definitions (inline functions, templates, vtables) are merged when the
    # module is loaded; the others would be copies.
    if(line MATCHES " [TDBRC] ([^ ]+)$")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

strong(${module} inmodule)
strong(${program} inprogram)
if(NOT inmodule)
  message(FATAL_ERROR "${module} defines nothing")
endif()
set(both ${inmodule})
list(FILTER both INCLUDE REGEX "^_Z")  # the C++ code's, not the C runtime's start files
list(REMOVE_ITEM inprogram varnook_bookcalls)
set(copies)
foreach(name ${both})
  if(name IN_LIST inprogram)
    list(APPEND copies ${name})
  endif()
endforeach()
if(copies)
  list(JOIN copies "\n  " copies)
  message(FATAL_ERROR "${module} has its own copy of what vdump defines:\n  ${copies}")
endif()
