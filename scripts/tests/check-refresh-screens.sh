#!/usr/bin/env bash
# refresh-screens.sh --check on a small source tree, once as it should be and
# once for each way the guide, the manifest, docs/screens/ and the GUI tests
# can disagree.
#   check-refresh-screens.sh SCRIPT
set -uo pipefail
script=$1
work=$(mktemp -d /tmp/gv-screens.XXXXXX)
trap 'rm -rf "$work"' EXIT

# A guide with two pictures, their manifest and files, the test that takes them.
makeTree() {
  rm -rf "$work/src"
  mkdir -p "$work/src/docs/screens" "$work/src/app/tests"
  printf '# Guide\n\n![Main](screens/a.png)\n\nText.\n\n  ![Editor](screens/b.png)\n' >"$work/src/docs/operator-guide.md"
  printf '# pictures\na.png\n\nb.png\n' >"$work/src/docs/screens/manifest.txt"
  printf '\211PNG\r\n\032\n' >"$work/src/docs/screens/a.png"
  printf '\211PNG\r\n\032\n' >"$work/src/docs/screens/b.png"
  printf '# no picture\n' >"$work/src/docs/screens/README.md"
  cat >"$work/src/app/tests/test_windows.cpp" <<'CPP'
TEST(Windows, Main) { EXPECT_TRUE(saveWindowShot(w, QStringLiteral("a.png"))); }
TEST(Windows, Editor) { EXPECT_TRUE(saveWindowShot(e, QStringLiteral("b.png"))); }
CPP
}

# name | change to the tree | expected status | expected text in the output
cases=(
  "as it should be||0|agree (2 pictures)"
  "the guide shows a picture the manifest lacks|printf '![New](screens/c.png)\n' >>docs/operator-guide.md; cp docs/screens/a.png docs/screens/c.png|1|the guide shows c.png, which the manifest does not list"
  "the manifest lists a picture the guide lacks|printf 'c.png\n' >>docs/screens/manifest.txt; cp docs/screens/a.png docs/screens/c.png|1|the manifest lists c.png, which the guide does not show"
  "a picture of the guide is not in docs/screens|rm docs/screens/b.png|1|docs/screens/b.png missing"
  "docs/screens holds a picture outside the manifest|cp docs/screens/a.png docs/screens/old.png|1|docs/screens/old.png is not in the manifest"
  "no test names the picture|sed -i '/b.png/d' app/tests/test_windows.cpp|1|no GUI test writes b.png"
  "only a source that takes no pictures names it|sed -i '/b.png/d' app/tests/test_windows.cpp; echo 'auto n = \"b.png\";' >app/other.cpp|1|no GUI test writes b.png"
  "the guide shows a picture from elsewhere|printf '![Other](../pictures/x.png)\n' >>docs/operator-guide.md|1|the guide shows ../pictures/x.png, which is not in docs/screens/"
  "a name listed twice|printf 'a.png\n' >>docs/screens/manifest.txt|1|manifest: a.png listed twice"
  "a path in the manifest|printf 'sub/a.png\n' >>docs/screens/manifest.txt|1|manifest: 'sub/a.png' is not a plain .png file name"
)

failures=0
for c in "${cases[@]}"; do
  IFS='|' read -r name change status text <<<"$c"
  makeTree
  (cd "$work/src" && eval "$change")
  output=$(bash "$script" --check --source "$work/src" 2>&1)
  got=$?
  if [ "$got" -ne "$status" ] || ! grep -qF -- "$text" <<<"$output"; then
    echo "FAIL: $name: status $got (expected $status), output:" >&2
    echo "$output" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || { echo "$failures case(s) failed" >&2; exit 1; }
echo "refresh-screens --check: ${#cases[@]} cases passed"
