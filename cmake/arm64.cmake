# Cross build for Debian arm64 (tools/cross.sh arm64): Debian's cross compiler
# aarch64-linux-gnu-g++, the arm64 libraries of multiarch (/usr/lib/aarch64-linux-gnu) and
# qemu-user to run the tests here. The tests start the program and ttydemo
# through the emulator as well (tests/emulator.h).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
find_program(PELORIN_QEMU qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PELORIN_QEMU})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
