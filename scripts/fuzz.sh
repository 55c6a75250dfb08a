#!/usr/bin/env bash
# Runs the fuzz targets of fuzz/: scripts/fuzz.sh [target[,target...]|all] [seconds per target]
# With clang: libFuzzer programs with the address and undefined-behaviour sanitizers, built in
# build-fuzz/ (clang and the runtime of its version are installed once when missing and we are
# root); leaks are findings, all but those fuzz/lsan.supp names, and so is an input that runs
# longer than 1 s, or 10 s in a target that makes the client's five windows (its first input
# does, in up to 2 s on a loaded machine). Without clang: the seeded mutation loop of the normal
# build (seed: FUZZ_SEED, default 1).
# At most FUZZ_JOBS (default 4) targets run at once. New inputs go to build-fuzz/work/<target>,
# findings to build-fuzz/findings/; the corpus in fuzz/corpus/<target> is only read.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
want=${1:-all}
seconds=${2:-60}
jobs=${FUZZ_JOBS:-4}
out="$root/build-fuzz"

targets=()
for f in "$root"/fuzz/*.cpp; do
  t=$(basename "$f" .cpp)
  if [ "$want" = all ] || [[ ",$want," == *",$t,"* ]]; then targets+=("$t"); fi
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz target '$want'; there are: $(cd "$root/fuzz" && ls *.cpp | sed 's/\.cpp$//' | tr '\n' ' ')" >&2
  exit 2
fi

apt_install() {
  echo "Installing $*"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@"
}
if ! command -v clang++ >/dev/null && [ "$(id -u)" -eq 0 ] && apt-cache policy clang 2>/dev/null | grep -q 'Candidate: [0-9]'; then
  apt_install clang
fi
# The sanitizer and libFuzzer runtime of the installed clang is the package of its major version.
if command -v clang++ >/dev/null && [ "$(id -u)" -eq 0 ]; then
  major=$(clang++ --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
  runtime=libclang-rt-$major-dev
  if [ -n "$major" ] && ! dpkg-query -W -f='${Status}' "$runtime" 2>/dev/null | grep -q "install ok installed" &&
     apt-cache policy "$runtime" 2>/dev/null | grep -q 'Candidate: [0-9]'; then
    apt_install "$runtime"
  fi
fi

mkdir -p "$out/findings" "$out/logs"
if command -v clang++ >/dev/null; then
  mode=libfuzzer
  cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DKORINTA_SANITIZE=ON -DKORINTA_LIBFUZZER=ON -DKORINTA_BUILD_TESTS=OFF -DKORINTA_BUILD_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
  cmake --build "$out" -j "$jobs" --target "${targets[@]/#/fuzz_}"
  bin="$out/fuzz"
else
  mode=mutate
  bash "$root/scripts/setup.sh"
  bin="$root/build/fuzz"
fi

run_one() {
  local t=$1 log="$out/logs/$1.log" timeout=1
  mkdir -p "$out/work/$t"
  if grep -q EnsureClientWindows "$root/fuzz/$t.cpp"; then timeout=10; fi
  if [ "$mode" = libfuzzer ]; then
    ASAN_OPTIONS=abort_on_error=1 LSAN_OPTIONS=suppressions="$root/fuzz/lsan.supp":print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1 \
      "$bin/fuzz_$t" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 -malloc_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$out/findings/$t-" "$out/work/$t" "$root/fuzz/corpus/$t" >"$log" 2>&1
  else
    "$bin/fuzz_$t" -mutate="$seconds" -seed="${FUZZ_SEED:-1}" -out="$out/findings" "$root/fuzz/corpus/$t" >"$log" 2>&1
  fi
}
export -f run_one
export mode bin out root seconds
cd "$out"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} env QT_QPA_PLATFORM=offscreen LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 \
  bash -c 'run_one {} || true'

status=0
echo "fuzzing ($mode, $seconds s each):"
for t in "${targets[@]}"; do
  log="$out/logs/$t.log"
  if [ "$mode" = libfuzzer ]; then
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')
    finding=$(grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|.*ERROR: libFuzzer)' "$log" | head -1 || true)
  else
    runs=$(grep -o '[0-9]* runs' "$log" | tail -1 | awk '{print $1}')
    finding=$(grep -E 'fuzz: ' "$log" | head -1 || true)
  fi
  if [ -n "$finding" ]; then status=1; fi
  printf '  %-12s %12s executions  %s\n' "$t" "${runs:-?}" "${finding:-no finding}"
done
ls "$out/findings" 2>/dev/null | sed 's/^/  finding file: /' || true
exit $status
