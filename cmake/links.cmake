# links(VAR TARGET CODE): sets VAR when CODE compiles and links against the imported TARGET
# with this compiler and C++ library. A package built for another C++ library (Debian's
# GoogleTest and Google Benchmark, built for libstdc++, under -stdlib=libc++) does not link.
include(CheckCXXSourceCompiles)
function(links var target code)
  set(CMAKE_REQUIRED_LIBRARIES ${target})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("${code}" ${var})
endfunction()
