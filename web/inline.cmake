cmake_minimum_required(VERSION 3.25)
# Writes OUT: the page TEMPLATE with its style (STYLE), the three programs' modules (VCOMPILE,
# VCHECK, VDUMP), its worker's script (WORKER) and its own script, bundled (SCRIPT), put in place
# of @style@, @programs@, @worker@ and @script@. Run with cmake -P. The file is written beside
# OUT and renamed over it only when complete.
file(READ ${TEMPLATE} page)
file(READ ${STYLE} style)
file(READ ${SCRIPT} script)
file(READ ${WORKER} worker)
set(programs "")
foreach(module ${VCOMPILE} ${VCHECK} ${VDUMP})
  file(READ ${module} text)
  string(APPEND programs "${text}\n")
endforeach()
# Each goes into an element that the first "</script" or "</style" would end early.
foreach(part style programs worker script)
  string(TOLOWER "${${part}}" text)
  string(FIND "${text}" "</script" at)
  string(FIND "${text}" "</style" st)
  if(NOT at EQUAL -1 OR NOT st EQUAL -1)
    message(FATAL_ERROR "the page's ${part} holds an end tag, which would end its element early")
  endif()
endforeach()
string(REPLACE "@style@" "${style}" page "${page}")
string(REPLACE "@programs@" "${programs}" page "${page}")
string(REPLACE "@worker@" "${worker}" page "${page}")
string(REPLACE "@script@" "${script}" page "${page}")
file(WRITE ${OUT}.new "${page}")
file(RENAME ${OUT}.new ${OUT})
