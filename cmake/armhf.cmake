# Cross build for Debian armhf (tools/cross.sh armhf): Debian's cross compiler
# arm-linux-gnueabihf-g++, the armhf libraries of multiarch
# (/usr/lib/arm-linux-gnueabihf) and qemu-user to run the tests here; the
# tests start the program and ttydemo through the emulator as well
# (build-armhf/emulated/). The emulator finds the dynamic loader and the
# libraries where multiarch puts them, so it runs without a prefix (-L,
# QEMU_LD_PREFIX): with one, qemu-user opens "/" as the prefix's directory,
# and the walk of every absolute path, which starts at "/", finds nothing
# there.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
find_program(PELORIN_QEMU qemu-arm REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PELORIN_QEMU})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
# GCC notes at every std::vector iterator passed by value that its ABI for
# that changed in GCC 7.1; all of the program is built by one compiler.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
