#!/bin/sh
# Installs the Debian packages peruz needs to build, with the argument
# "test" also those its tests need, with "fuzz" clang and its libFuzzer
# (for make fuzz), when run as root; otherwise names the exact command to
# run.
set -e
PACKAGES="g++ cmake make pkg-config libncurses-dev"
for want in "$@"; do
  case $want in
    test) PACKAGES="$PACKAGES libgtest-dev libgmock-dev libvterm-dev" ;;
    fuzz) PACKAGES="$PACKAGES clang libclang-rt-dev" ;;
  esac
done
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "installing:$missing"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
else
  echo "peruz needs these Debian packages; run as root:" >&2
  echo "  apt-get install$missing" >&2
  exit 1
fi
