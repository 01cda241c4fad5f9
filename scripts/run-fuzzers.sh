#!/usr/bin/env bash
# Runs every fuzzer over a copy of its seed corpus and prints the coverage it
# reached. Every tests/fuzz/fuzz_<name>.cpp must have its program in the given
# folder: a missing one fails the run.
# The test command's run is the same on every run of the same tree: each
# fuzzer runs a fixed number of inputs (its line in the table below, a few
# seconds each) from a fixed seed (a checksum of its name), over its corpus
# copied in name order to a fresh folder, without address randomisation and
# with nothing timed steering it, so a failure is a fault of the tree and replays with the
# printed command.
# A developer's longer search: QZ_FUZZ_SECONDS=N runs each fuzzer for N
# seconds from a fresh seed (QZ_FUZZ_SEED=N fixes it); QZ_FUZZ_ONLY=<name>
# picks one fuzzer. QZ_FUZZ_KEEP=1 merges the inputs that reached new code,
# minimized, back into tests/fuzz/corpus/<name> (CI leaves the tree alone).
# An input a run finds goes into the corpus with its fix.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?fuzzer folder}
seconds=${QZ_FUZZ_SECONDS:-}
only=${QZ_FUZZ_ONLY:-}
keep=${QZ_FUZZ_KEEP:-0}
[ -d "$dir" ] || { echo "no fuzzer folder: $dir" >&2; exit 1; }

# Inputs per fuzzer in the test command: about 3 to 10 s each on a CI machine.
runs_of() {
  case $1 in
    dds | tga) echo 1000000 ;;
    asf_header) echo 400000 ;;
    game_message | save_data) echo 150000 ;;
    lobby_message) echo 120000 ;;
    string_util) echo 30000 ;;
    model_bin) echo 20000 ;;
    match_dispatch | xact_bank_check) echo 15000 ;;
    compiled_script | online_receive) echo 12000 ;;
    bmfont) echo 10000 ;;
    *) echo "" ;;
  esac
}

# A fresh folder holding the corpus, its files made in name order: libFuzzer
# reads a folder in the order the file system lists it, and on tmpfs that
# follows the order the files were made.
copy_corpus() {
  local from=$1 to
  to=$(mktemp -d -p /dev/shm qz-fuzz.XXXXXX 2>/dev/null || mktemp -d)
  (cd "$from" && find . -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort |
    xargs -r -d '\n' cp -t "$to" --)
  echo "$to"
}

# Addresses steer some targets' coverage (the script VM's tables hash
# them), so the test command's runs go without address randomisation.
fixed_layout=()
if [ -z "$seconds" ]; then
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    fixed_layout=(setarch "$(uname -m)" -R)
  else
    echo "run-fuzzers.sh: address randomisation cannot be turned off here;" \
      "a fuzzer whose coverage follows addresses may vary between runs" >&2
  fi
fi

status=0
for source in "$root"/tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$source" .cpp); name=${name#fuzz_}
  if [ -n "$only" ] && [ "$name" != "$only" ]; then
    continue
  fi
  fuzzer="$dir/fuzz_$name"
  if [ ! -x "$fuzzer" ]; then
    echo "fuzz_$name: not built ($fuzzer)" >&2
    status=1
    continue
  fi
  corpus="$root/tests/fuzz/corpus/$name"
  if [ ! -d "$corpus" ] || [ -z "$(ls -A "$corpus")" ]; then
    echo "fuzz_$name: no seeds in $corpus" >&2
    status=1
    continue
  fi
  if [ -n "$seconds" ]; then
    limit=(-max_total_time="$seconds")
    seed=${QZ_FUZZ_SEED:-}
    what="${seconds}s"
  else
    runs=$(runs_of "$name")
    if [ -z "$runs" ]; then
      echo "fuzz_$name: no line in run-fuzzers.sh's table of runs" >&2
      status=1
      continue
    fi
    # Without the comparison tables (the values they record include
    # addresses, which differ from run to run and steer the mutations) and
    # without rereading the corpus folder once a second.
    limit=(-runs="$runs" -use_cmp=0 -use_memmem=0 -reload=0)
    seed=${QZ_FUZZ_SEED:-$(printf '%s' "$name" | cksum | cut -d' ' -f1)}
    what="$runs inputs"
  fi
  seeding=()
  [ -n "$seed" ] && seeding=(-seed="$seed")
  work=$(copy_corpus "$corpus")
  # A fuzzer that drives FAudio needs the full unwinder, so that the locks
  # FAudio loses with every engine match their named entry in lsan.supp.
  unwind=()
  case $name in
    xact_bank_check) unwind=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0") ;;
  esac
  # -print_final_stats gives the closing counts; the last "cov:" line is the
  # coverage the run reached (edges, features, corpus size). A failing input
  # is kept beside the fuzzers.
  if ! "${fixed_layout[@]}" "${unwind[@]}" "$fuzzer" "${limit[@]}" "${seeding[@]}" -print_final_stats=1 \
    -artifact_prefix="$dir/fuzz_$name-" "$work" >"$work.log" 2>&1; then
    tail -n 40 "$work.log"
    echo "fuzz_$name: found a failing input (above, kept as $dir/fuzz_$name-*);" \
      "replay: QZ_FUZZ_ONLY=$name${seed:+ QZ_FUZZ_SEED=$seed}${seconds:+ QZ_FUZZ_SECONDS=$seconds}" \
      "bash scripts/run-fuzzers.sh $dir" >&2
    rm -rf "$work" "$work.log"
    exit 1
  fi
  start=$(grep -m1 -oE 'INITED cov: [0-9]+ ft: [0-9]+' "$work.log" | sed 's/INITED //' || true)
  final=$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' "$work.log" | tail -n 1 || true)
  done_runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$work.log" | grep -oE '[0-9]+$' || true)
  used_seed=$(grep -m1 -oE 'Seed: [0-9]+' "$work.log" | grep -oE '[0-9]+$' || true)
  # The names of the inputs the run ended with: equal for equal runs.
  digest=$(find "$work" -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort | md5sum | cut -c1-12)
  echo "fuzz_$name: $what, seed ${used_seed:-?}, ${done_runs:-?} runs; seeds ${start:-?};" \
    "reached ${final:-?}; corpus $digest"
  if [ "$keep" = 1 ]; then
    "$fuzzer" -merge=1 "$corpus" "$work" >"$work.log" 2>&1 ||
      { tail -n 20 "$work.log"; status=1; }
  fi
  rm -rf "$work" "$work.log"
done
exit "$status"
