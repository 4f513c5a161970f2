#!/bin/sh
# wine_run.sh PROGRAM.exe ARG...: runs a Windows program under Wine, once
# more when Wine itself could not start it. Now and then the address space
# randomisation of Linux puts the loader's own mappings where Windows' fixed
# pages belong; Wine then ends with status 1 before the program runs, saying
# only "err:virtual:... failed to map ...: c0000018". Such a start is retried
# once and noted (in $WINE_RUN_LOG when set, else on standard error); a
# failure of the program itself, which never looks like that, is never run
# again. The run's standard error is kept in a file and given after it ends.
# WINEDEBUG keeps the error class of Wine's memory channel, which says it.
export WINEDEBUG=-all,err+virtual
wine=${WINE_RUN_WINE:-/usr/lib/wine/wine64}
err=$(mktemp) || exit 125
trap 'rm -f "$err"' EXIT
# Wine's own words at a start that failed: every line one of them.
wine_could_not_start() {
  [ "$1" -eq 1 ] && grep -q 'c0000018' "$err" && ! grep -v -q '^err:virtual:' "$err"
}
"$wine" "$@" 2>"$err"
rc=$?
if wine_could_not_start $rc; then
  note="Wine could not start '$*' ($(head -n 1 "$err")); run again"
  if [ -n "${WINE_RUN_LOG:-}" ]; then echo "$note" >>"$WINE_RUN_LOG"; else echo "wine_run: $note" >&2; fi
  "$wine" "$@" 2>"$err"
  rc=$?
fi
cat "$err" >&2
exit $rc
