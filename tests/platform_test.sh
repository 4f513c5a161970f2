#!/usr/bin/env bash
# What differs between systems stands in the platform layer alone: no source
# of the programs (every one outside tests/ and bench/) but base/os_*.cpp and
# the replace (its two forms, its header and the attributes it carries over)
# includes a header of POSIX or Windows, or asks which system it is for.
# Usage: platform_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
layer='^base/(os_posix\.cpp|os_win\.cpp|replace\.cpp|replace_win\.cpp|replace\.h|attributes\.cpp|attributes\.h)$'
headers='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd|fcntl|dirent|strings|termios|spawn|signal|csignal|windows|winbase|io|direct|shellapi|conio|sys/[a-z_]+)\.h?>'
status=0
while IFS= read -r file; do
  [[ $file =~ $layer ]] && continue
  if found=$(grep -nE "$headers|_WIN32|__linux__|__MINGW" "$file"); then
    echo "$file: system-specific code outside the platform layer:"
    echo "$found"
    status=1
  fi
done < <(find . \( -path ./tests -o -path ./bench -o -path './build*' -o -path ./node_modules -o -path ./dist \) -prune \
              -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
exit $status
