#!/usr/bin/env bash
# Tests the signing of the Windows programs (after scripts/build-windows.sh),
# with a throw-away self-signed certificate made here by openssl:
#   1. scripts/sign-windows.sh refuses to run without a certificate, and a
#      wrong password leaves the file as it was;
#   2. scripts/package-windows.sh with ORVELLO_SIGN_PFX set: Orvello.exe and
#      Brisvane.exe in the archive, the setup, and (installed silently under
#      wine) the programs and the uninstaller the setup wrote are signed with
#      SHA-256: osslsigncode verify finds the digest right and fails only on
#      the certificate being self-signed, and passes given that certificate
#      as the trusted one; the build's own programs stay unsigned;
#   3. the password appears in no output of any of it.
#   scripts/test-windows-signing.sh [BUILD_DIR]      (default: build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-windows}
for f in Orvello.exe Orvello.INI Brisvane.exe; do
  [ -f "$dir/bin/$f" ] || { echo "no $dir/bin/$f: run scripts/build-windows.sh first" >&2; exit 1; }
done
bash scripts/install-missing.sh --no-install-recommends openssl osslsigncode python3
start=$(date +%s)
work=$(mktemp -d)
. scripts/wine-env.sh
trap 'wine_stop; rm -rf "$work"' EXIT
# Everything the scripts print goes here too, to look for the password in.
out=$work/output.log
: > "$out"

failures=0
ok() { echo "ok: $*"; }
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then ok "$what"; else fail "$what"; fi
}

# --- the certificate ------------------------------------------------------------------
(umask 077 && openssl rand -hex 24 > "$work/password")
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
  -subj "/CN=Orvello test signing/O=Example Org" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" 2>> "$out"
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/cert.pfx" \
  -passout "file:$work/password" 2>> "$out"
rm -f "$work/key.pem"

# Whether FILE carries a good SHA-256 signature by the test certificate:
# untrusted as it stands (self-signed, nothing else wrong), trusted once the
# certificate is named as the authority.
signed_by_test_certificate() {  # signed_by_test_certificate FILE
  local v=$work/verify.txt
  if osslsigncode verify -in "$1" > "$v" 2>&1; then
    echo "  $1: verified without the test certificate being trusted" >&2
    return 1
  fi
  cat "$v" >> "$out"
  local current calculated
  current=$(sed -n 's/^Current message digest *: *\([0-9A-F]*\).*/\1/p' "$v")
  calculated=$(sed -n 's/^Calculated message digest *: *\([0-9A-F]*\).*/\1/p' "$v")
  [ -n "$current" ] && [ "$current" = "$calculated" ] || { echo "  $1: digest wrong" >&2; return 1; }
  grep -q '^Message digest algorithm  : SHA256' "$v" || { echo "  $1: not SHA-256" >&2; return 1; }
  grep -q 'Subject: /CN=Orvello test signing/O=Example Org' "$v" || { echo "  $1: another signer" >&2; return 1; }
  # The one complaint: the chain ends in a certificate nobody trusts.
  [ "$(grep -c 'Error:' "$v")" -eq 1 ] && grep -q 'Error: self-signed certificate' "$v" ||
    { echo "  $1: other errors:" >&2; grep 'Error' "$v" >&2; return 1; }
  osslsigncode verify -CAfile "$work/cert.pem" -in "$1" > "$v" 2>&1 &&
    grep -q '^Signature verification: ok' "$v" || { echo "  $1: not verified with the certificate trusted" >&2; return 1; }
}
unsigned() {  # (the output read whole: grep -q ending early would fail the pipe)
  local v
  v=$(osslsigncode verify -in "$1" 2>&1 || true)
  grep -q 'No signature found' <<< "$v"
}

# --- 1. the signing script's refusals ----------------------------------------------------
cp "$dir/bin/Orvello.exe" "$work/plain.exe"
if (unset ORVELLO_SIGN_PFX; bash scripts/sign-windows.sh "$work/plain.exe") >> "$out" 2>&1; then status=0; else status=$?; fi
check "no ORVELLO_SIGN_PFX: refused (exit 2)" test "$status" -eq 2
printf 'not-the-password-%s\n' "$RANDOM$RANDOM" > "$work/wrong"
if ORVELLO_SIGN_PFX=$work/cert.pfx ORVELLO_SIGN_PASSWORD_FILE=$work/wrong \
    bash scripts/sign-windows.sh "$work/plain.exe" > "$work/wrong.log" 2>&1; then status=0; else status=$?; fi
cat "$work/wrong.log" >> "$out"
check "a wrong password: fails" test "$status" -ne 0
check "a wrong password: the file as it was" cmp -s "$dir/bin/Orvello.exe" "$work/plain.exe"
check "a wrong password: no half-signed copy left" test -z "$(ls "$work" | grep signing || true)"
check "a wrong password: not shown" bash -c "! grep -qF '$(cat "$work/wrong")' '$work/wrong.log'"

# --- 2. a signed package ------------------------------------------------------------------
ORVELLO_SIGN_PFX=$work/cert.pfx ORVELLO_SIGN_PASSWORD_FILE=$work/password \
  bash scripts/package-windows.sh "$dir" > "$work/package.log" 2>&1 || { cat "$work/package.log" >&2; exit 1; }
cat "$work/package.log" >> "$out"
setup=$(sed -n 's/^wrote \(dist\/.*setup.*\.exe\)$/\1/p' "$work/package.log")
[ -f "$setup" ] || { echo "scripts/package-windows.sh wrote no setup program" >&2; exit 1; }
mkdir "$work/zip"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' dist/Orvello-win64.zip "$work/zip"
for f in Orvello.exe Brisvane.exe; do
  check "$f in the archive signed" signed_by_test_certificate "$work/zip/$f"
done
check "the setup signed" signed_by_test_certificate "$setup"
for f in Orvello.exe Brisvane.exe; do
  check "the build's own $f left unsigned" unsigned "$dir/bin/$f"
done

wine_start
"$WINE64" "$setup" /S > /dev/null 2>&1 || fail "the signed setup installs"
pf=$WINEPREFIX/drive_c/Program\ Files
for f in Orvello/Orvello.exe Brisvane/Brisvane.exe Orvello/Uninstall.exe; do
  check "installed $f signed" signed_by_test_certificate "$pf/$f"
done
check "the installed programs are the archive's" \
  bash -c "cmp -s '$work/zip/Orvello.exe' '$pf/Orvello/Orvello.exe' && cmp -s '$work/zip/Brisvane.exe' '$pf/Brisvane/Brisvane.exe'"

# --- 3. the password kept to itself --------------------------------------------------------
check "the password in no output" bash -c "! grep -qF '$(cat "$work/password")' '$out'"

echo "Windows signing tests done in $(( $(date +%s) - start )) s"
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all signing checks passed"
