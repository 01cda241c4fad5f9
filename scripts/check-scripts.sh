#!/usr/bin/env bash
# Fails when a shell script has a shellcheck finding, a CMake file a
# cmake-lint one (settings in .cmake-format.py) or a Lua file a luacheck one
# (settings in .luacheckrc). Shell scripts are the *.sh files and the files
# whose first line runs a shell (.ci/run). Every check runs, then all fail.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

for tool in shellcheck cmake-lint luacheck; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-scripts.sh: $tool is missing (bash scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

# tracked FILE...: those of the files that are there (a file moved but not
# yet committed is listed under its old name too).
tracked() {
  local file
  for file in "$@"; do
    [ -f "$file" ] && printf '%s\n' "$file"
  done
  return 0
}

mapfile -t shell_files < <(
  {
    git ls-files '*.sh'
    git grep -I -n -E '^#!.*[/ ](ba|da|k)?sh([[:space:]]|$)' -- ':!*.sh' | awk -F: '$2 == 1 { print $1 }'
  } | sort -u
)
mapfile -t shell_files < <(tracked "${shell_files[@]}")
mapfile -t cmake_files < <(git ls-files '*CMakeLists.txt' '*.cmake')
mapfile -t cmake_files < <(tracked "${cmake_files[@]}")
mapfile -t lua_files < <(git ls-files '*.lua')
mapfile -t lua_files < <(tracked "${lua_files[@]}")

failed=()
if [ "${#shell_files[@]}" -gt 0 ] && ! shellcheck "${shell_files[@]}"; then
  failed+=(shellcheck)
fi
if [ "${#cmake_files[@]}" -gt 0 ] &&
  ! cmake-lint --suppress-decorations -c .cmake-format.py -- "${cmake_files[@]}"; then
  failed+=(cmake-lint)
fi
if [ "${#lua_files[@]}" -gt 0 ] && ! luacheck --no-color --quiet "${lua_files[@]}"; then
  failed+=(luacheck)
fi
if [ "${#failed[@]}" -gt 0 ]; then
  echo "check-scripts.sh: findings from ${failed[*]}" >&2
  exit 1
fi
