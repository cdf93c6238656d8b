# GoogleTest for every folder's tests: the installed one when it links with the compiler in use,
# else built from source. Defines varnook_test(TARGET SOURCES... LIBS ...).
find_package(GTest QUIET)
if(GTest_FOUND)
  include(${PROJECT_SOURCE_DIR}/cmake/links.cmake)
  links(gtest_links GTest::gtest_main
    "#include <gtest/gtest.h>\nTEST(a, b) { EXPECT_EQ(std::string(), std::string()); }")
endif()
if(NOT gtest_links)
  # Built from source: Debian's googletest package when present (a cross build finds no
  # installed GoogleTest for its target, a libc++ build none it can link), the release
  # archive otherwise.
  include(FetchContent)
  if(EXISTS /usr/src/googletest/CMakeLists.txt)
    FetchContent_Declare(googletest SOURCE_DIR /usr/src/googletest)
  else()
    # Pinned by its hash: a download that differs stops the configure.
    FetchContent_Declare(googletest
      URL https://github.com/google/googletest/archive/refs/tags/v1.14.0.tar.gz
      URL_HASH SHA256=8ad598c73ad796e0d8280b082cebd82a630d73e73cd3c70057938a6501bba5d7)
  endif()
  set(gtest_disable_pthreads ${EMSCRIPTEN} CACHE BOOL "" FORCE)  # none in WebAssembly
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  FetchContent_MakeAvailable(googletest)
  set(varnook_gtest gtest_main)
else()
  set(varnook_gtest GTest::gtest_main)
endif()
include(GoogleTest)
# A cross build lists its tests when ctest runs, not when they are built, and each listing
# may wait long: under wine the first may be the first wine start in a new prefix, which
# then creates it, and each start on a busy machine may take more than the default 5 s.
if(CMAKE_CROSSCOMPILING)
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

# A test program of GoogleTest tables, each test with a timeout of TIMEOUT seconds (60 unless
# given): room of five times and more over the program's slowest test in any build (a sanitizer's,
# or under wine on a busy machine), so that a test that hangs fails in minutes rather than
# holding up the run.
function(varnook_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "SOURCES;LIBS")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 60)
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} ${varnook_gtest})
  if(EMSCRIPTEN)  # run by node: the wasm inlined, as node's fetch cannot load it from a path
    target_link_options(${name} PRIVATE -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 600 PROPERTIES TIMEOUT ${arg_TIMEOUT})
endfunction()
