#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is missing.
set -euo pipefail
PKGS="cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev
      qt6-base-dev qt6-webengine-dev libqt6webenginecore6-bin python3
      fonts-dejavu-core fonts-dejavu-extra"
# The Windows icons, drawn again and compared with the committed ones
# (scripts/make-windows-icons.sh --check).
PKGS="$PKGS icoutils librsvg2-bin"
# The Debian packages and their checks (scripts/package.sh, scripts/test-packages.sh).
PKGS="$PKGS dpkg-dev file xz-utils lintian desktop-file-utils appstream man-db"
# The documentation's recipe over ssh (tests/docs/past_one_machine.sh).
PKGS="$PKGS parallel openssh-server openssh-client rsync"
# openssh-server is there for the sshd that test starts on 127.0.0.1 and
# stops: installing it must not start the system's sshd, which would listen
# on every address. Where no policy says otherwise, one forbids starting
# services while the packages are installed, and goes afterwards.
if ! dpkg-query -W -f='${Status}' openssh-server 2> /dev/null | grep -q "ok installed" &&
   [ ! -e /usr/sbin/policy-rc.d ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  printf '#!/bin/sh\n# scripts/install-deps.sh: no service starts while it installs.\nexit 101\n' |
    $SUDO tee /usr/sbin/policy-rc.d > /dev/null
  $SUDO chmod 755 /usr/sbin/policy-rc.d
  trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
fi
# shellcheck disable=SC2086  # one word a package
bash "$(dirname "$0")/install-missing.sh" $PKGS
