#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang's libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, then runs each for SECONDS (default 60), one
# after another, and prints what each did. Exits non-zero when any target found something:
# the input is left in build-fuzz/findings/<target>/; once the fault is fixed, keep it in
# fuzz/regressions/<target>/, where the unit tests replay it.
#
#   tools/fuzz.sh [SECONDS [TARGET...]]
#
# The corpus each target grows is kept in build-fuzz/corpus/<target>/ between runs; the seeds
# are the shipped assets, the test fixtures, fuzz/seeds/ and fuzz/regressions/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(png wav ogg font setup scores unscramble text words online song server pad_mappings replay pages)

bash tools/deps.sh fuzz
export CCACHE_BASEDIR=$PWD
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORNIC_FUZZ=ON -DBUILD_TESTING=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

# Seeds from the runnable tree and the fixtures, by the kind of file each target reads.
declare -A seed_files=(
  [png]="assets/Files/*/*.png"
  [wav]="assets/Files/*/*.wav"
  [ogg]="assets/Files/*/*.ogg tests/data/*.ogg"
  [font]="assets/Files/*/*.ttf"
)
# Limits above libFuzzer's defaults where a target needs them.
declare -A extra_flags=(
  [font]="-rss_limit_mb=3072"
)

failed=()
summary=()
for t in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$t
  seeds=build-fuzz/seeds/$t
  findings=build-fuzz/findings/$t
  mkdir -p "$corpus" "$seeds" "$findings"
  for f in ${seed_files[$t]:-}; do cp -f "$f" "$seeds/"; done
  inputs=("$corpus" "$seeds")
  for kept in fuzz/seeds/$t fuzz/regressions/$t; do [[ -d $kept ]] && inputs+=("$kept"); done
  flags=(-max_total_time="$seconds" -timeout=20 -print_final_stats=1 -artifact_prefix="$findings/")
  [[ -f fuzz/dict/$t.dict ]] && flags+=(-dict="fuzz/dict/$t.dict")
  # shellcheck disable=SC2206
  flags+=(${extra_flags[$t]:-})
  log=build-fuzz/$t.log
  echo "== fuzz_$t for ${seconds} s"
  status=0
  nice -n 10 "build-fuzz/fuzz/fuzz_$t" "${flags[@]}" "${inputs[@]}" >"$log" 2>&1 || status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
  summary+=("$(printf '%-11s %12s runs  %-22s %s' "$t" "${execs:-?}" "${cov:-}" \
    "$([[ $status == 0 ]] && echo 'no finding' || echo "FINDING (exit $status, see $log)")")")
  if [[ $status != 0 ]]; then
    failed+=("$t")
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|fuzz: |artifact_prefix|Test unit written)' "$log" | head -20 || true
  fi
done

echo "== fuzzing summary (${seconds} s a target)"
printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
  echo "findings in: ${failed[*]}" >&2
  exit 1
fi
