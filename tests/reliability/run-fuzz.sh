#!/bin/bash
# Runs fuzz targets one after another, each for a fixed time, in a
# sanitizer + fuzzer build. New inputs go to OUT/<target>; the source corpus
# folders only seed.
#   run-fuzz.sh BUILD_DIR OUT SECONDS TARGET...
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1 out=$2 secs=$3
shift 3
mkdir -p "$out"
for t in "$@"; do
    exe=$(find "$build" -type f -name "$t" -perm -u+x | head -1)
    if [ -z "$exe" ]; then
        echo "$t: not built" | tee -a "$out/summary.txt"
        continue
    fi
    src=$(grep -rl --include="$t.cpp" LLVMFuzzerTestOneInput "$root" 2>/dev/null | grep -v /build/ | head -1)
    seed=$(dirname "$src")/corpus_${t#fuzz_}
    mkdir -p "$out/$t"
    args=(-max_total_time="$secs" -rss_limit_mb=4096 -timeout=10 -artifact_prefix="$out/$t-" "$out/$t")
    [ -d "$seed" ] && args+=("$seed")
    start=$(date +%s)
    "$exe" "${args[@]}" > "$out/$t.log" 2>&1
    rc=$?
    end=$(date +%s)
    stats=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$out/$t.log" | tail -1)
    echo "$t: rc=$rc seconds=$((end - start)) $stats" | tee -a "$out/summary.txt"
done
