#!/usr/bin/env bash
# The whole test suite: set-up, a sanitizer build (clang, ASan + UBSan, fuzz
# targets), a private PostgreSQL cluster, then every test with CTest.
#   scripts/test.sh [ctest arguments...]   e.g. -R Dbf, -L db
# Without arguments, tests labelled "long" (soak runs) and "timing" (sensitive
# to a loaded machine) are left out; run them with -L long or -L timing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh

build=${GV_BUILD_DIR:-$root/build/asan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DGV_SANITIZE=ON -DGV_FUZZ=ON -DGV_WERROR=ON >/dev/null
cmake --build "$build"

pgdir=$(mktemp -d /tmp/gv-pg.XXXXXX)
chmod 755 "$pgdir"
cleanup() { bash "$root/scripts/pg-cluster.sh" stop "$pgdir" || true; rm -rf "$pgdir"; }
trap cleanup EXIT
eval "$(bash scripts/pg-cluster.sh start "$pgdir")"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp
export QT_QPA_PLATFORM=offscreen
cd "$build"
[ $# -eq 0 ] && set -- -LE 'long|timing'
ctest --output-on-failure -j2 "$@"
