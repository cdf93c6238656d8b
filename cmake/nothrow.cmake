# cmake -Dnm=NM -Darchive=LIB -Dstamp=FILE -P nothrow.cmake: fails when the archive refers to any
# part of the C++ run time that throws, unwinds or casts by run-time types, which the core must
# not need (DOS has none of it); writes FILE otherwise. -fno-exceptions alone does not show a call
# into the library that may throw, such as substr: its reference to the throwing part does.
execute_process(COMMAND ${nm} -u ${archive} OUTPUT_VARIABLE undefined RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${nm} could not read ${archive}")
endif()
string(REGEX MATCHALL "[^\n]*(__throw_|__cxa_throw|__cxa_allocate_exception|__cxa_begin_catch|_Unwind_Resume|__gxx_personality|__dynamic_cast)[^\n]*" found "${undefined}")
if(found)
  list(JOIN found "\n" found)
  message(FATAL_ERROR "the core refers to what throws or casts by run-time types:\n${found}")
endif()
file(TOUCH ${stamp})
