#!/usr/bin/env bash
# Builds an optimised program and runs it on the bundled demo data tree.
# Without a display it runs under Xvfb for a few seconds and keeps a screenshot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

build=${QZ_RUN_BUILD:-$root/build/release}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQZ_BUILD_TESTS=OFF \
  -DQZ_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

cd "$build"
if [ -n "${DISPLAY:-}" ]; then
  exec ./vornakle
fi
echo "no display: running the demo under Xvfb for ${QZ_RUN_SECONDS:-10} seconds"
status=0
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} xvfb-run -a -s "-screen 0 1920x1080x24" \
  timeout "${QZ_RUN_SECONDS:-10}" ./vornakle || status=$?
[ "$status" -eq 124 ] && status=0
exit "$status"
