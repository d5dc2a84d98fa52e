#!/usr/bin/env bash
# Builds everything and runs every test. Usage: tools/test.sh [build-dir] [extra cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/deps.sh"
cc_install_deps
build=${1:-$root/build}
shift || true
jobs=$(nproc)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs"

# The browser build's checks, beside the plain native build only (not the sanitizer one).
if [ "$#" -eq 0 ]; then
  if bash "$root/tools/web.sh" check; then
    bash "$root/tools/web/ci.sh" "$(pwd)"  # the native build, where ctest ran
  else
    echo "web build: SKIPPED (emscripten or chromium is not installed; 'tools/web.sh build' installs them)"
  fi
fi
