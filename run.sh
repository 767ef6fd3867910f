#!/usr/bin/env bash
# Builds a release build of Zorvik and of zorvik-cli (installing what is missing) in build/release
# and starts the window: ./run.sh [file.zka]. zorvik-cli is then build/release/src/cli/zorvik-cli.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
zorvik_install_packages
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "${launcher[@]}" >/dev/null
cmake --build build/release --target zorvik zorvik-cli ZorvikEnglish
exec build/release/src/app/zorvik "$@"
