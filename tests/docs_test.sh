#!/usr/bin/env bash
# The documents stay true to the tree: no tracked file holds the markers of an
# unfinished merge, and the Layout section of docs/layout.md names every top-level
# folder that is tracked, and no folder that is not; the main manual page
# names every companion.
# Usage: docs_test.sh SOURCE_DIR. Status 77 (skipped) outside a git checkout.
set -euo pipefail
src=$1
cd "$src"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 77; }

status=0

# A marker line: seven '<', '=' or '>' at the start of a line, the first and
# last followed by a blank or the line end, the middle one alone.
marker='^(<{7}( |$)|>{7}( |$)|={7}$)'
if found=$(git ls-files -z | xargs -0 grep -I -n -E "$marker" --); then
    echo "merge conflict markers in tracked files:"
    echo "$found"
    status=1
fi

# The Layout section: from its heading to the next heading of that level.
layout=$(awk '/^## /{inside = ($0 == "## Layout")} inside' docs/layout.md)
if [ -z "$layout" ]; then
    echo "docs/layout.md has no '## Layout' section"
    exit 1
fi
# Every top-level folder that holds a tracked file is named as `folder/`.
while IFS= read -r folder; do
    if ! grep -qF "\`$folder/\`" <<<"$layout"; then
        echo "docs/layout.md's Layout does not name the folder $folder/"
        status=1
    fi
done < <(git ls-files | grep / | cut -d/ -f1 | sort -u)
# Each entry of the list opens with folders of the tree.
while IFS= read -r named; do
    if [ -z "$(git ls-files -- "$named")" ]; then
        echo "docs/layout.md's Layout names $named, which holds no tracked file"
        status=1
    fi
done < <(grep -E '^- `' <<<"$layout" | sed -E 's/:.*//' | grep -oE '`[^`]+/`' | tr -d '`')

# mep2mec(1)'s SEE ALSO names every other program that has a manual page.
seealso=$(awk '/^\.SH /{inside = ($0 ~ /SEE ALSO/); next} inside' man/mep2mec.1)
for page in $(git ls-files 'man/*.1'); do
    name=$(basename "$page" .1)
    [ "$name" = mep2mec ] && continue
    if ! grep -qE "^\.BR $name \(1\)" <<<"$seealso"; then
        echo "man/mep2mec.1's SEE ALSO does not name $name(1)"
        status=1
    fi
done
exit $status
