#!/usr/bin/env bash
# Installs what the build and the tests need when it is missing, builds with
# the tests and runs every test.
# Usage: scripts/test.sh [BUILD_FOLDER [CMAKE_OPTION...]]   (BUILD_FOLDER: build/ in the project)
set -euo pipefail
project=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$project/build"
if [ $# -gt 0 ]; then
  # Relative to where the script was started, like any other path argument.
  build=$(mkdir -p "$1" && cd "$1" && pwd)
  shift
fi

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null || missing+=(g++)
command -v make >/dev/null || missing+=(make)
# Loaded at run time by the detection of encodings, which the tests try.
compgen -G '/usr/lib/*/libuchardet.so.0' >/dev/null || missing+=(libuchardet0)
# Loaded at run time by the reading of TTML, which the tests try.
compgen -G '/usr/lib/*/libexpat.so.1' >/dev/null || missing+=(libexpat1)
# The package's test builds the README's example through rivlet.pc too.
command -v pkg-config >/dev/null || missing+=(pkg-config)
command -v tmux >/dev/null || missing+=(tmux)
command -v python3 >/dev/null || missing+=(python3)
[ -x /usr/bin/time ] || missing+=(time)
# The players' readers that the batch targets' tests read the outputs back with.
command -v ffmpeg >/dev/null || missing+=(ffmpeg)
[ -d /usr/lib/python3/dist-packages/aeidon ] || missing+=(python3-aeidon)
command -v ttconv >/dev/null || missing+=(python3-ttconv)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || missing+=(libgmock-dev)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    as_root=()
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
  else
    echo "missing: ${missing[*]}; as root, run:" >&2
    echo "  apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc)
cmake -S "$project" -B "$build" -DBUILD_TESTING=ON "$@"
cmake --build "$build" --parallel "$jobs"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
