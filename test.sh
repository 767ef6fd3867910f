#!/usr/bin/env bash
# Builds Zorvik with AddressSanitizer and UndefinedBehaviorSanitizer (installing what is missing)
# and runs every test through CTest, without a display.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
zorvik_install_packages
# The compiler cache keys on paths relative to the checkout, so that another checkout of the same
# sources (a second clone, a work tree) is served from it too. Precompiled headers need the two
# sloppiness settings to be cached at all.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 \
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Precompiled Qt headers and line tables only (enough for the sanitizers' reports) keep a cold
# build on two cores short.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DZORVIK_PCH=ON \
    -DZORVIK_SANITIZE=ON -DZORVIK_WERROR=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build/test -j"$(nproc)"
cd build/test
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
