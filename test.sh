#!/usr/bin/env bash
# Builds Zorvik with AddressSanitizer and UndefinedBehaviorSanitizer (installing what is missing)
# and runs every test through CTest, without a display.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
zorvik_install_packages
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Precompiled Qt headers and line tables only (enough for the sanitizers' reports) keep a cold
# build on two cores well inside the time a check may take.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DZORVIK_PCH=ON \
    -DZORVIK_SANITIZE=ON -DZORVIK_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build build/test -j"$(nproc)"
cd build/test
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
