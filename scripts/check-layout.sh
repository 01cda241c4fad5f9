#!/usr/bin/env bash
# Fails when a file sits where the layout does not allow it:
# - SDL, GStreamer or socket headers included outside platform/;
# - inside platform/, the Redis/UDP online backend's files (those including
#   hiredis, libsodium, socket headers or its UDP layer) outside
#   platform/online/redis/;
# - getenv called outside platform/settings/ (tests may read their own);
# - a source folder holding more than 40 files directly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
sources=(--include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c')
failed=0

# report TITLE HITS: prints the hits under the title and marks the check failed.
report() {
  if [ -n "$2" ]; then
    echo "$1:" >&2
    echo "$2" >&2
    failed=1
  fi
}

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
pattern="${include}(SDL2?/|SDL[_.a-z]*\.h|gst/|sys/socket\.h|netinet/|arpa/inet\.h|netdb\.h|ifaddrs\.h|hiredis/)"
# The leak checker's probe is the one exception: it must leak beneath SDL's
# and GStreamer's own frames, so it calls them directly.
hits=$(grep -rnE "$pattern" "${sources[@]}" \
  qzware proj tools tests demo bench 2>/dev/null | grep -v '^tests/leakcheck/leak_probe\.cpp:' || true)
report "platform headers included outside platform/" "$hits"

backend="${include}(hiredis/|sodium\.h|sys/socket\.h|netinet/|arpa/inet\.h|netdb\.h|platform/online/redis/online_udp\.h)"
hits=$(grep -rnE "$backend" "${sources[@]}" platform 2>/dev/null | grep -v '^platform/online/redis/' || true)
report "the Redis/UDP online backend's files outside platform/online/redis/" "$hits"

# A call, not a mention: a name followed by "(" (SDL_getenv and secure_getenv too).
hits=$(grep -rnE '(^|[^[:alnum:]_])(SDL_|secure_)?getenv[[:space:]]*\(' "${sources[@]}" \
  qzware proj platform tools demo bench 2>/dev/null | grep -v '^platform/settings/' || true)
report "environment read outside platform/settings/ (use platform::settings)" "$hits"

# A source folder that holds more files than this is split by job into
# subfolders (each folder a job: qzware/scene/font, qzware/win/gl, ...).
max_files=40
hits=$(git ls-files qzware proj platform tools demo | xargs -n1 dirname | sort | uniq -c |
  awk -v max="$max_files" '$1 > max { print $2 ": " $1 " files" }')
report "source folders with more than $max_files files directly (split them by job)" "$hits"

exit "$failed"
