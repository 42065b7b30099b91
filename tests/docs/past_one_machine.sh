#!/usr/bin/env bash
# Runs the recipe of docs/orvello.md "Past one machine" as the page gives it:
# GNU parallel sends each page over ssh to two logins, converts it there and
# brings its text back beside it; the texts must equal those of local runs,
# the page that cannot be converted must be named in the failures, and
# nothing may be left on the other side.
#
#   tests/docs/past_one_machine.sh ORVELLO
#
# The other machines are an sshd of the test's own, bound to 127.0.0.1 only,
# on two free ports (two logins), with a host key and a client key made for
# this run in a temporary folder; the client checks the host key. The sshd is
# started and stopped here. Exits 77 (a skipped test) with the reason where
# that sshd cannot run or a tool is missing.
set -euo pipefail
orvello=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
page="$here/../../docs/orvello.md"
skip() { echo "SKIP: $*"; exit 77; }

for tool in sshd ssh ssh-keygen parallel rsync perl; do
  command -v "$tool" > /dev/null || [ -x "/usr/sbin/$tool" ] ||
    skip "$tool is not installed (scripts/install-deps.sh installs it)"
done
sshd_bin=$(command -v sshd || echo /usr/sbin/sshd)

# The recipe: the fenced block after the line that names this test.
recipe=$(awk '/<!-- tests\/docs\/past_one_machine.sh runs the block below/ { mark = 1; next }
              mark && /^```/ { if (inside) exit; inside = 1; next }
              inside { print }' "$page")
[ -n "$recipe" ] || { echo "no recipe found in $page" >&2; exit 1; }

tmp=$(mktemp -d)
sshd_pid=""
made_run_sshd=""
cleanup() {
  if [ -n "$sshd_pid" ]; then
    kill "$sshd_pid" 2> /dev/null || true
    wait "$sshd_pid" 2> /dev/null || true
  fi
  [ -z "$made_run_sshd" ] || rmdir /run/sshd 2> /dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# Two free ports on 127.0.0.1.
read -r port1 port2 < <(python3 - <<'EOF'
import socket
socks = [socket.socket() for _ in range(2)]
for s in socks:
    s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in socks))
EOF
)

user=$(id -un)
ssh-keygen -q -t ed25519 -N '' -C 'throw-away host key' -f "$tmp/host_key"
ssh-keygen -q -t ed25519 -N '' -C 'throw-away client key' -f "$tmp/client_key"
cp "$tmp/client_key.pub" "$tmp/authorized_keys"
chmod 600 "$tmp/authorized_keys"
mkdir -p "$tmp/bin" "$tmp/home" "$tmp/remote-home"
# The other side's `orvello`: the program under test, found through its PATH.
ln -s "$orvello" "$tmp/bin/orvello"

cat > "$tmp/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $port1
Port $port2
HostKey $tmp/host_key
AuthorizedKeysFile $tmp/authorized_keys
AllowUsers $user
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UsePAM no
StrictModes no
X11Forwarding no
AllowTcpForwarding no
PidFile $tmp/sshd.pid
SetEnv PATH=$tmp/bin:/usr/bin:/bin HOME=$tmp/remote-home
# The other side's login folder is one of this run's own, not the user's home,
# so that nothing of the run lands there and two runs of the test at once do
# not meet.
ForceCommand cd $tmp/remote-home && eval "\$SSH_ORIGINAL_COMMAND"
EOF
for p in "$port1" "$port2"; do
  echo "[127.0.0.1]:$p $(cut -d' ' -f1,2 "$tmp/host_key.pub")"
done > "$tmp/known_hosts"
cat > "$tmp/ssh_config" <<EOF
Host 127.0.0.1
  User $user
  IdentityFile $tmp/client_key
  IdentitiesOnly yes
  UserKnownHostsFile $tmp/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
  ForwardX11 no
  ForwardAgent no
EOF
ssh_cmd() { echo "ssh -F $tmp/ssh_config -p $1 127.0.0.1"; }

# sshd run as root keeps its privilege-separated part in /run/sshd.
if [ "$(id -u)" -eq 0 ] && [ ! -d /run/sshd ]; then
  mkdir -m 755 /run/sshd
  made_run_sshd=1
fi
"$sshd_bin" -t -f "$tmp/sshd_config"
"$sshd_bin" -D -e -f "$tmp/sshd_config" -E "$tmp/sshd.log" < /dev/null &
sshd_pid=$!
for port in "$port1" "$port2"; do
  for _ in $(seq 50); do
    kill -0 "$sshd_pid" 2> /dev/null ||
      skip "sshd cannot run here: $(tail -3 "$tmp/sshd.log" | tr '\n' ' ')"
    $(ssh_cmd "$port") true < /dev/null 2> /dev/null && continue 2
    sleep 0.2
  done
  echo "sshd does not answer on 127.0.0.1:$port:" >&2
  cat "$tmp/sshd.log" >&2
  exit 1
done

# The corpus: pages in folders, names with blanks and quotes, and a page that
# cannot be converted (a link to nothing).
site="$tmp/site"
mkdir -p "$site/a" "$site/b c/d"
cp "$here/../../docs/sample.html" "$site/a/sample.html"
for f in "$here"/../../examples/brisvane/Data/Brisvane/*.htm; do
  name=$(basename "$f" .htm)
  cp "$f" "$site/b c/$name page.html"
done
cp "$here/../../docs/sample.html" "$site/b c/d/it's \$1 & more.html"
ln -s nowhere "$site/broken.html"
# Two pages at a time on each login, so that jobs on one machine overlap.
printf '2/%s\n2/%s\n' "$(ssh_cmd "$port1")" "$(ssh_cmd "$port2")" > "$tmp/logins"

echo "== the recipe of docs/orvello.md, run in $tmp:"
echo "$recipe"
status=0
(cd "$tmp" && HOME="$tmp/home" bash -c "$recipe") || status=$?

fail=0
bad() { echo "FAILED: $*" >&2; fail=1; }
[ "$status" -eq 0 ] || bad "the recipe ended with status $status"

# Each page's text beside it, byte for byte what a local run writes.
pages=0
while IFS= read -r -d '' html; do
  [ -L "$html" ] && continue
  pages=$((pages + 1))
  txt="${html%.html}.txt"
  env -u DISPLAY -u WAYLAND_DISPLAY "$orvello" "$html" "$tmp/local.txt" 2> "$tmp/local.err"
  [ ! -s "$tmp/local.err" ] || bad "the local run failed on $html: $(cat "$tmp/local.err")"
  if [ ! -f "$txt" ]; then
    bad "no text came back for ${html#"$site"/}"
  elif ! cmp -s "$txt" "$tmp/local.txt"; then
    bad "the text of ${html#"$site"/} differs from the local run's"
  fi
done < <(find "$site" -name '*.html' -print0)
[ "$pages" -eq 14 ] || bad "expected 14 pages, found $pages"

# The page that cannot be converted: its message in the failures, tagged
# with its name, no text for it, and no other page named there.
[ ! -e "$site/broken.txt" ] || bad "a text came back for broken.html"
grep -qxF "./broken.html	Source file does not exists!" "$tmp/failures.txt" ||
  bad "failures.txt does not hold broken.html's message"
if grep -v -e '^\./broken\.html	' -e '^parallel: Warning: \./broken\.html ' "$tmp/failures.txt" |
   grep -q .; then
  bad "failures.txt names more than broken.html"
fi

# Both logins took pages; every job ended well.
for port in "$port1" "$port2"; do
  grep -qF "$(ssh_cmd "$port")" "$tmp/joblog.txt" || bad "no page went to the login on port $port"
done
if awk -F'\t' 'NR > 1 && $7 != 0 { found = 1 } END { exit !found }' "$tmp/joblog.txt"; then
  bad "a job ended with a status other than 0"
fi

# --cleanup: nothing of the run left on the other side but the file the
# recipe leaves there on purpose.
left=$(cd "$tmp/remote-home" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./.parallel ./.parallel/tmp ./.parallel/tmp/keep " ] ||
  bad "the other side holds other than .parallel/tmp/keep: $left"

if [ "$fail" -ne 0 ]; then
  echo "== failures.txt:" >&2; cat "$tmp/failures.txt" >&2
  echo "== joblog.txt:" >&2; cat "$tmp/joblog.txt" >&2
  echo "== sshd.log:" >&2; tail -20 "$tmp/sshd.log" >&2
  exit 1
fi
echo "$pages pages converted over two ssh logins, the same texts as local runs; broken.html named in the failures"
