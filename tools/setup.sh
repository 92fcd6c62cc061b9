#!/bin/bash
# Installs what building and testing need, when it is missing.
set -e
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v python3 >/dev/null || need+=(python3)
command -v nasm >/dev/null || need+=(nasm)
[ -f /usr/lib/x86_64-linux-gnu/libgtest.a ] || [ -f /usr/lib/libgtest.a ] || need+=(libgtest-dev)
# tpx-check: a real assembler and the emulator library for Debian's Python
command -v nasm >/dev/null || need+=(nasm)
# tpx-prove: the Z3 solver and its C++ API
[ -f /usr/include/z3++.h ] || need+=(libz3-dev)
/usr/bin/python3 -c "import unicorn" 2>/dev/null || need+=(python3-unicorn)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${need[@]}"
fi
