#!/usr/bin/env bash
# Signs Windows programs with Authenticode (Debian's osslsigncode, SHA-256),
# each file in place, with the certificate and key of a PKCS#12 file:
#   ORVELLO_SIGN_PFX=cert.pfx ORVELLO_SIGN_PASSWORD_FILE=password.txt \
#     [ORVELLO_SIGN_TIMESTAMP_URL=http://timestamp.example] \
#     scripts/sign-windows.sh FILE...
# ORVELLO_SIGN_PFX          the PKCS#12 file (certificate, its chain, key)
# ORVELLO_SIGN_PASSWORD_FILE  a file holding its password (its first line);
#                           read by osslsigncode itself, so the password is
#                           on no command line and in no log
# ORVELLO_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamping server: the
#                           signature then stays valid after the certificate
#                           expires. None: no time stamp.
# A file is written only once its signed copy is complete: a failure leaves
# it as it was, and the script exits non-zero at the first failure.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 FILE..." >&2; exit 2; }
pfx=${ORVELLO_SIGN_PFX:-}
password=${ORVELLO_SIGN_PASSWORD_FILE:-}
[ -n "$pfx" ] || { echo "ORVELLO_SIGN_PFX names no PKCS#12 file" >&2; exit 2; }
[ -f "$pfx" ] && [ -r "$pfx" ] || { echo "cannot read the PKCS#12 file $pfx" >&2; exit 1; }
[ -n "$password" ] || { echo "ORVELLO_SIGN_PASSWORD_FILE names no password file" >&2; exit 2; }
[ -f "$password" ] && [ -r "$password" ] || { echo "cannot read the password file $password" >&2; exit 1; }
command -v osslsigncode > /dev/null ||
  bash "$(dirname "$0")/install-missing.sh" --no-install-recommends osslsigncode

timestamp=()
[ -z "${ORVELLO_SIGN_TIMESTAMP_URL:-}" ] || timestamp=(-ts "$ORVELLO_SIGN_TIMESTAMP_URL")

for f in "$@"; do
  [ -f "$f" ] || { echo "no file $f to sign" >&2; exit 1; }
  # Beside the file, so that the rename below replaces it in one step.
  signed=$(mktemp "$f.signing.XXXXXX")
  # osslsigncode writes its own output file: the empty one goes first.
  rm -f "$signed"
  if ! osslsigncode sign -pkcs12 "$pfx" -readpass "$password" -h sha256 \
      -n "Orvello and Brisvane" -i "https://www.example.org/orvello" "${timestamp[@]}" \
      -in "$f" -out "$signed" > "$signed.log" 2>&1; then
    echo "signing $f failed:" >&2
    cat "$signed.log" >&2
    rm -f "$signed" "$signed.log"
    exit 1
  fi
  rm -f "$signed.log"
  chmod --reference="$f" "$signed"
  mv -f "$signed" "$f"
  echo "signed $f"
done
