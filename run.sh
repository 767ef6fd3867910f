#!/usr/bin/env bash
# Builds a release build of Zorvik (installing what is missing) and starts it: ./run.sh [file.zka]
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
zorvik_install_packages
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release --target zorvik
exec build/release/src/app/zorvik "$@"
