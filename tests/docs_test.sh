#!/usr/bin/env bash
# The documents stay true to the tree:
#   - no tracked file holds the markers of an unfinished merge;
#   - the Layout section of docs/layout.md names every top-level folder that
#     is tracked, and no folder that is not;
#   - every link of the README and the manual leads to a tracked file (and
#     to a heading of it, for a link with #), and every path of the tree they
#     name, as the zip's guide does, is tracked;
#   - every manual page renders with man at a fixed width without a warning,
#     and no two words of its source come out glued into one;
#   - the main manual page names every companion;
#   - each program's --help (run from BUILD_DIR) and its manual page's
#     SYNOPSIS and OPTIONS name the same options.
# Usage: docs_test.sh SOURCE_DIR BUILD_DIR. Status 77 (skipped) outside a git
# checkout.
set -euo pipefail
src=$1
bin=$(cd "$2" && pwd)
cd "$src"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 77; }

status=0
fail() {
    echo "$*"
    status=1
}
tracked() { [ -n "$(git ls-files -- "$1")" ]; }

# A marker line: seven '<', '=' or '>' at the start of a line, the first and
# last followed by a blank or the line end, the middle one alone.
marker='^(<{7}( |$)|>{7}( |$)|={7}$)'
if found=$(git ls-files -z | xargs -0 grep -I -n -E "$marker" --); then
    fail "merge conflict markers in tracked files:"
    echo "$found"
fi

# The Layout section: from its heading to the next heading of that level.
layout=$(awk '/^## /{inside = ($0 == "## Layout")} inside' docs/layout.md)
if [ -z "$layout" ]; then
    echo "docs/layout.md has no '## Layout' section"
    exit 1
fi
# Every top-level folder that holds a tracked file is named as `folder/`.
while IFS= read -r folder; do
    grep -qF "\`$folder/\`" <<<"$layout" || fail "docs/layout.md's Layout does not name the folder $folder/"
done < <(git ls-files | grep / | cut -d/ -f1 | sort -u)
# Each entry of the list opens with folders of the tree.
while IFS= read -r named; do
    tracked "$named" || fail "docs/layout.md's Layout names $named, which holds no tracked file"
done < <(grep -E '^- `' <<<"$layout" | sed -E 's/:.*//' | grep -oE '`[^`]+/`' | tr -d '`')

# The anchor GitHub gives a heading: lower case, blanks as '-', and no
# punctuation but '-' and '_'.
anchors() { sed -n 's/^#\{1,6\} //p' "$1" | tr '[:upper:]' '[:lower:]' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'; }
documents=$(git ls-files README.md 'docs/*.md')
for doc in $documents; do
    dir=$(dirname "$doc")
    # Links, [text](target) and ![picture](target), that lead into the tree.
    while IFS= read -r target; do
        case $target in http://* | https://* | mailto:*) continue ;; esac
        file=${target%%#*}
        anchor=
        [ "$file" != "$target" ] && anchor=${target#*#}
        path=$(realpath -m --relative-to=. "$dir/${file:-$(basename "$doc")}")
        if ! tracked "$path"; then
            fail "$doc links to $target: $path is not in the tree"
        elif [ -n "$anchor" ] && ! anchors "$path" | grep -qxF "$anchor"; then
            fail "$doc links to $target: $path has no heading #$anchor"
        fi
    done < <(grep -oE '\]\([^) ]+\)' "$doc" | sed -E 's/^\]\(//; s/\)$//')
done
# Paths of the tree, wherever they stand: a tracked top-level folder, then
# more of the path. The zip's guide writes them the Windows way.
folders=$(git ls-files | grep / | cut -d/ -f1 | sort -u | sed 's/\./\\./g' | paste -sd'|')
for doc in $documents scripts/readme-windows.txt; do
    while IFS= read -r path; do
        path=${path%.}
        tracked "$path" || fail "$doc names $path, which is not in the tree"
    done < <(tr '\\' '/' <"$doc" | grep -oE "(^|[^A-Za-z0-9_./-])($folders)/[A-Za-z0-9_./-]*" |
        sed -E 's/^[^A-Za-z0-9_.]//' | sort -u)
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A page as man shows it, at a fixed width, in plain text; the hyphen and
# the minus sign as '-'.
render() {
    MANWIDTH=80 LC_ALL=C.UTF-8 MAN_KEEP_FORMATTING= man --warnings -l "$1" 2>"$2" | col -bx |
        sed 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g'
}
# The words of a page's source: its text without the requests' names and
# the escapes, cut into runs of letters and digits.
sourceWords() {
    sed -E 's/^\.[A-Za-z]+//; s/\\f(\[[^]]*\]|\(..|.)//g; s/\\\(..|\\\[[^]]*\]/ /g; s/\\[-e&]/ /g' "$1" |
        grep -oE '[A-Za-z0-9]+' | sort -u
}
# The runs of letters and digits of a rendered page that are no word of its
# source: words glued together. A word hyphenated at a line's end is taken
# whole when the source has it whole.
gluedWords() {
    awk 'function check(x) { if (!(x in src)) print x }
        NR == FNR { src[$0] = 1; next }
        {
            n = 0; line = $0
            while (match(line, /[A-Za-z0-9]+/)) { w[++n] = substr(line, RSTART, RLENGTH); line = substr(line, RSTART + RLENGTH) }
            start = 1
            if (pending != "") {
                if (n > 0 && ((pending w[1]) in src)) start = 2
                else check(pending)
            }
            pending = ""
            broken = $0 ~ /[A-Za-z0-9]-[ \t]*$/ && n >= start
            for (i = start; i <= n - broken; i++) check(w[i])
            if (broken) pending = w[n]
        }
        END { if (pending != "") check(pending) }' "$1" "$2" | sort -u | paste -sd' '
}
# The options a text names: -x, --word and --, each alone between blanks,
# brackets, bars, parentheses, commas or quotes.
optionWords() { tr ' []|(),"' '\n' | { grep -xE -- '-[A-Za-z]|--[a-z][a-z0-9-]*|--' || true; } | sort -u; }
for page in $(git ls-files 'man/*.1'); do
    name=$(basename "$page" .1)
    shown=$work/$name.txt
    render "$page" "$work/warnings" >"$shown" || fail "$page: man -l fails"
    [ -s "$work/warnings" ] && fail "$page: man -l warns: $(head -n 3 "$work/warnings")"
    grep -q '^NAME' "$shown" && grep -q '^SYNOPSIS' "$shown" || fail "$page: no NAME or SYNOPSIS shown"
    sourceWords "$page" >"$work/words"
    glued=$(gluedWords "$work/words" "$shown")
    [ -z "$glued" ] || fail "$page renders words glued together: $glued"

    # --help against the SYNOPSIS and the OPTIONS.
    if [ ! -x "$bin/$name" ]; then
        fail "$page: no program $bin/$name to ask for --help"
        continue
    fi
    "$bin/$name" --help | optionWords >"$work/help-options"
    awk '/^[A-Z]/ { inside = ($1 == "SYNOPSIS" || $1 == "OPTIONS"); next } inside' "$shown" | optionWords >"$work/man-options"
    onlyHelp=$(comm -23 "$work/help-options" "$work/man-options" | paste -sd' ')
    onlyMan=$(comm -13 "$work/help-options" "$work/man-options" | paste -sd' ')
    [ -z "$onlyHelp" ] || fail "$name --help names $onlyHelp, which $page's SYNOPSIS and OPTIONS do not"
    [ -z "$onlyMan" ] || fail "$page's SYNOPSIS and OPTIONS name $onlyMan, which $name --help does not"
done

# mep2mec(1)'s SEE ALSO names every other program that has a manual page.
seealso=$(awk '/^\.SH /{inside = ($0 ~ /SEE ALSO/); next} inside' man/mep2mec.1)
for page in $(git ls-files 'man/*.1'); do
    name=$(basename "$page" .1)
    [ "$name" = mep2mec ] && continue
    grep -qE "^\.BR $name \(1\)" <<<"$seealso" || fail "man/mep2mec.1's SEE ALSO does not name $name(1)"
done
exit $status
