#!/bin/bash
# Builds tpx if needed and runs it on the bundled example with comments on.
set -e
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target tpx >/dev/null
build/tpx '{examples/hello.asm' +C "$@"
