#!/bin/bash
# Lists the code still to be written: every NOT_BUILT("...") marker with
# the file and function it stands in.  README.md's status table says the
# same per switch and rule family.
cd "$(dirname "$0")/.."
for f in $(git ls-files '*.cpp' '*.h' | grep -v '^tests/'); do
  awk -v file="$f" '
    /^[A-Za-z].*\(/ && !/^#/ { fn = $0; sub(/\(.*/, "", fn); sub(/.* [*&]?/, "", fn) }
    /NOT_BUILT\("/ { w = $0; sub(/.*NOT_BUILT\("/, "", w); sub(/"\).*/, "", w);
                    printf "%-28s %-30s %s\n", file, fn, w }' "$f"
done
