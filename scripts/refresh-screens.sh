#!/usr/bin/env bash
# The pictures of the operator's guide, taken from the real windows.
#
#   scripts/refresh-screens.sh            runs the GUI tests that write the
#       pictures in the existing build (GV_BUILD_DIR, default build/asan),
#       then copies every picture of docs/screens/manifest.txt from the
#       build's artifacts/ into docs/screens/. Copies nothing when a test
#       fails or a picture was not written.
#   scripts/refresh-screens.sh --check [--source DIR]
#       checks, without building: every picture docs/operator-guide.md links
#       is in the manifest and in docs/screens/, the manifest lists nothing
#       else, docs/screens/ holds no picture outside it, and a GUI test
#       (a source that calls saveWindowShot) names each one.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
mode=refresh
while [ $# -gt 0 ]; do
  case "$1" in
    --check) mode=check ;;
    --source)
      source_dir=$(cd "$2" && pwd)
      shift
      ;;
    *)
      echo "usage: $0 [--check [--source DIR]]" >&2
      exit 2
      ;;
  esac
  shift
done

guide=$source_dir/docs/operator-guide.md
screens=$source_dir/docs/screens
manifest=$screens/manifest.txt

errors=0
error() {
  echo "refresh-screens: $*" >&2
  errors=$((errors + 1))
}
stopOnErrors() {
  if [ "$errors" -ne 0 ]; then
    echo "refresh-screens: $errors problem(s), nothing copied" >&2
    exit 1
  fi
}

for f in "$guide" "$manifest"; do
  [ -f "$f" ] || { echo "refresh-screens: ${f#"$source_dir"/} missing" >&2; exit 1; }
done

# The manifest's names: comments and blank lines left out.
mapfile -t pictures < <(sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$manifest" | grep -v '^$' || true)
# The guide's pictures: the targets of its ![caption](target) links.
mapfile -t images < <(grep -oE '!\[[^]]*\]\([^)]*\)' "$guide" | sed -E 's/^.*\]\(([^)]*)\)$/\1/' | sort -u)
linked=()
for target in "${images[@]}"; do
  case "$target" in
    screens/*) linked+=("${target#screens/}") ;;
    *) error "the guide shows $target, which is not in docs/screens/" ;;
  esac
done

declare -A listed=()
for p in "${pictures[@]}"; do
  [[ "$p" =~ ^[A-Za-z0-9_.-]+\.png$ ]] || error "manifest: '$p' is not a plain .png file name"
  [ -z "${listed[$p]:-}" ] || error "manifest: $p listed twice"
  listed[$p]=1
done
[ "${#pictures[@]}" -gt 0 ] || error "manifest: no pictures listed"

declare -A shown=()
for p in "${linked[@]}"; do
  shown[$p]=1
  [ -n "${listed[$p]:-}" ] || error "the guide shows $p, which the manifest does not list"
done
for p in "${pictures[@]}"; do
  [ -n "${shown[$p]:-}" ] || error "the manifest lists $p, which the guide does not show"
done

# The GUI test sources: those that write pictures of windows.
mapfile -t shot_sources < <(grep -rl --include='*.cpp' --exclude-dir=build --exclude-dir=.git --exclude-dir=demo \
  'saveWindowShot' "$source_dir" | grep -v '/testsupport/' | sort || true)
# producers[picture]: the test sources that name it, space-separated.
declare -A producers=()
for p in "${pictures[@]}"; do
  producers[$p]=""
  for src in "${shot_sources[@]}"; do
    if grep -qF "\"$p\"" "$src"; then producers[$p]+="$src "; fi
  done
  [ -n "${producers[$p]}" ] || error "no GUI test writes $p (no test source that calls saveWindowShot names \"$p\")"
done

if [ "$mode" = check ]; then
  for p in "${pictures[@]}"; do
    [ -f "$screens/$p" ] || error "docs/screens/$p missing"
  done
  for f in "$screens"/*.png; do
    [ -e "$f" ] || continue
    name=$(basename "$f")
    [ -n "${listed[$name]:-}" ] || error "docs/screens/$name is not in the manifest (installed with the docs, shown nowhere)"
  done
  if [ "$errors" -ne 0 ]; then
    echo "refresh-screens: $errors problem(s)" >&2
    exit 1
  fi
  echo "refresh-screens: the guide, docs/screens/manifest.txt, docs/screens/ and the GUI tests agree (${#pictures[@]} pictures)"
  exit 0
fi
stopOnErrors

# --- Refresh -------------------------------------------------------------------
build=${GV_BUILD_DIR:-$source_dir/build/asan}
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "refresh-screens: no build in $build; run scripts/test.sh once (or set GV_BUILD_DIR)" >&2
  exit 1
fi
artifacts=$build/artifacts

# The test programs (gv_tests of each source's folder) and the suites of
# those sources: the script runs these suites and nothing more.
declare -A targets=() suites=()
for p in "${pictures[@]}"; do
  for src in ${producers[$p]}; do
    folder=$(dirname "$src")
    target=$(sed -n 's/^[[:space:]]*gv_tests([[:space:]]*\([A-Za-z0-9_]*\).*/\1/p' "$folder/CMakeLists.txt" 2>/dev/null | head -n 1)
    if [ -z "$target" ]; then
      error "${src#"$source_dir"/}: no gv_tests(...) in its folder's CMakeLists.txt"
      continue
    fi
    targets[$target]=1
    while read -r suite; do
      suites[$suite]=1
    done < <(sed -n 's/^[[:space:]]*TEST\(_F\|_P\)\?([[:space:]]*\([A-Za-z0-9_]*\)[[:space:]]*,.*/\2/p' "$src")
  done
done
[ "${#suites[@]}" -gt 0 ] || error "no test suites found in the sources that write the pictures"
stopOnErrors

echo "refresh-screens: building ${!targets[*]}"
cmake --build "$build" -j 2 --target "${!targets[@]}"

for p in "${pictures[@]}"; do rm -f "$artifacts/$p"; done

# The SQLite cases take the pictures; the PostgreSQL cases of the same tests
# would write the same files at the same time.
unset GV_TEST_PG_HOST GV_TEST_PG_PORT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$source_dir/scripts/lsan.supp
export QT_QPA_PLATFORM=offscreen
suite_pattern=$(IFS='|'; echo "${!suites[*]}")
echo "refresh-screens: running the suites ${!suites[*]}"
if ! ctest --test-dir "$build" --output-on-failure -j 2 -R "(^|/)($suite_pattern)\\."; then
  echo "refresh-screens: a GUI test failed; nothing copied" >&2
  exit 1
fi

png_magic=$(printf '\211PNG\r\n\032\n' | od -An -tx1)
for p in "${pictures[@]}"; do
  if [ ! -s "$artifacts/$p" ]; then
    error "$p was not written by ${producers[$p]//$source_dir\//}"
  elif [ "$(head -c 8 "$artifacts/$p" | od -An -tx1)" != "$png_magic" ]; then
    error "$artifacts/$p is not a PNG file"
  fi
done
stopOnErrors

for p in "${pictures[@]}"; do
  cp "$artifacts/$p" "$screens/$p"
done
for f in "$screens"/*.png; do
  [ -n "${listed[$(basename "$f")]:-}" ] || echo "refresh-screens: docs/screens/$(basename "$f") is in no manifest; remove it" >&2
done
echo "refresh-screens: ${#pictures[@]} pictures copied to docs/screens/; look at the changed ones before committing:"
git -C "$source_dir" status --short -- docs/screens || true
