#!/bin/sh
# Installs the Debian packages the build needs; does nothing when all are present.
set -eu

PACKAGES="cmake ninja-build g++ clang libclang-rt-14-dev lld ccache pkg-config
libxerces-c-dev libicu-dev libboost-dev libboost-regex-dev libboost-filesystem-dev
libgtest-dev libgmock-dev libbenchmark-dev openjdk-17-jdk-headless wget
libpdfbox2-java libapache-poi-java
hunspell hunspell-es hunspell-fr hunspell-nl hunspell-it hunspell-pt-pt"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

[ -z "$missing" ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "installing:$missing" >&2
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
