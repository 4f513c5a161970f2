#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing;
# with the argument "web", also those of the page and its browser tests.
set -euo pipefail
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for pkg in cmake make g++ libgtest-dev clang libclang-rt-14-dev valgrind nlohmann-json3-dev libxml2-dev util-linux bsdutils strace acl attr; do
  have "$pkg" || need+=("$pkg")
done
# The page: the C++ core compiled to WebAssembly, and a real browser with
# fonts for its tests, and poppler-utils to read back the PDF of its printing.
# Their recommendations are not needed.
web=()
if [ "${1:-}" = web ]; then
  for pkg in emscripten chromium fonts-liberation poppler-utils; do
    have "$pkg" || web+=("$pkg")
  done
fi
if [ ${#need[@]} -gt 0 ] || [ ${#web[@]} -gt 0 ]; then
  echo "installing: ${need[*]} ${web[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  [ ${#need[@]} -eq 0 ] || $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
  [ ${#web[@]} -eq 0 ] || $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${web[@]}" >/dev/null
fi
