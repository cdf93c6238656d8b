# Cross-compiles VCOMPILE.COM for DOS with clang: 386 code for real mode (-m16, operand-size
# prefixes), freestanding, since DOS has no C library for it; GNU ld links it with
# platform/dos/com.ld, and objcopy copies out the .COM file. There is no program to link while
# CMake checks the compiler.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(dosflags "-m16 -march=i386 -ffreestanding -fno-pic -fno-exceptions -fno-rtti \
-fno-asynchronous-unwind-tables -fno-stack-protector -fno-addrsig -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "${dosflags}")
set(CMAKE_ASM_FLAGS_INIT "-m16")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
find_program(CMAKE_LINKER NAMES ld.bfd ld REQUIRED)
find_program(CMAKE_OBJCOPY NAMES objcopy REQUIRED)
set(VARNOOK_DOS ON)
