# Cross build for Debian arm64 (tools/cross.sh arm64): Debian's cross compiler
# aarch64-linux-gnu-g++, the arm64 libraries of multiarch
# (/usr/lib/aarch64-linux-gnu) and qemu-user to run the tests here; the tests
# start the program and ttydemo through the emulator as well
# (build-arm64/emulated/). The emulator finds the dynamic loader and the
# libraries where multiarch puts them, so it runs without a prefix (-L,
# QEMU_LD_PREFIX): with one, qemu-user opens "/" as the prefix's directory,
# and the walk of every absolute path, which starts at "/", finds nothing
# there.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
find_program(PELORIN_QEMU qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PELORIN_QEMU})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
