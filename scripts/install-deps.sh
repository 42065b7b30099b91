#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is missing.
set -euo pipefail
PKGS="cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev
      qt6-base-dev qt6-webengine-dev libqt6webenginecore6-bin python3
      fonts-dejavu-core fonts-dejavu-extra"
# The Debian packages and their checks (scripts/package.sh, scripts/test-packages.sh).
PKGS="$PKGS dpkg-dev file xz-utils lintian desktop-file-utils appstream man-db"
# The documentation's recipe over ssh (tests/docs/past_one_machine.sh).
PKGS="$PKGS parallel openssh-server openssh-client rsync"
# shellcheck disable=SC2086  # one word a package
bash "$(dirname "$0")/install-missing.sh" $PKGS
