#!/usr/bin/env python3
"""How close Orvello's text comes to what a text browser shows of the same pages.

    python3 bench/word_share.py [ORVELLO] [CORPUS] [PAGES] [SEED]
      ORVELLO  the executable, with its Orvello.INI beside it (default build/bin/Orvello)
      CORPUS   made by make-corpus.sh (default corpus/): pages.list and pages/
      PAGES    how many pages to draw at random from pages.list (default 40)
      SEED     the seed of that draw (default 1), so a figure can be checked

Each page is converted by Orvello and by `w3m -dump`; both texts are split
into words (runs of letters, digits and '_', compared without letter case).
Printed, over all the pages drawn:
  - the share of Orvello's words that w3m shows too,
  - the share of w3m's words that Orvello shows too,
each word counted as often as it occurs (a word Orvello writes 5 times and
w3m 3 times counts 3 of 5), and the pages with the lowest shares.

Installs the Debian package w3m when it is missing. Prints figures only.
"""
import collections
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

WORD = re.compile(r"\w+")


def words(text):
    return collections.Counter(WORD.findall(text.lower()))


def ensure_w3m():
    if shutil.which("w3m"):
        return
    install = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts",
                           "install-missing.sh")
    subprocess.run(["bash", install, "--no-install-recommends", "w3m"], check=True)


def orvello_text(orvello, page, out):
    if os.path.exists(out):
        os.remove(out)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    run = subprocess.run([orvello, page, out], env=env, capture_output=True)
    if not os.path.exists(out) or run.stderr:
        sys.exit(f"Orvello failed on {page}: {run.stderr.decode(errors='replace').strip()}")
    with open(out, "rb") as f:
        return f.read().decode("utf-8", errors="replace")


def w3m_text(page):
    run = subprocess.run(["w3m", "-dump", "-T", "text/html", "-I", "UTF-8", "-O", "UTF-8",
                          "-cols", "200", page], capture_output=True, check=True)
    return run.stdout.decode("utf-8", errors="replace")


def shared(a, b):
    """Occurrences of a's words that b has too."""
    return sum(min(n, b[w]) for w, n in a.items())


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    orvello = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build/bin/Orvello"))
    corpus = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "corpus")
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 40
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    if not os.access(orvello, os.X_OK):
        sys.exit(f"no executable {orvello}: build it first")
    listing = os.path.join(corpus, "pages.list")
    if not os.path.isfile(listing):
        sys.exit(f"no corpus in {corpus}: run make-corpus.sh {corpus}")
    ensure_w3m()

    with open(listing) as f:
        names = [line.strip() for line in f if line.strip()]
    drawn = random.Random(seed).sample(names, min(count, len(names)))

    totals = [0, 0, 0, 0]  # Orvello's words, of them in w3m; w3m's words, of them in Orvello
    pages = []
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "page.txt")
        for name in drawn:
            page = os.path.join(corpus, "pages", name)
            orv = words(orvello_text(orvello, page, out))
            w3m = words(w3m_text(page))
            row = [sum(orv.values()), shared(orv, w3m), sum(w3m.values()), shared(w3m, orv)]
            totals = [t + r for t, r in zip(totals, row)]
            pages.append((name, row))

    def share(part, whole):
        return 100.0 * part / whole if whole else 100.0

    print(f"{len(drawn)} pages drawn with seed {seed} from {listing}")
    print(f"Orvello's words that w3m shows too: {share(totals[1], totals[0]):6.2f} %"
          f"  ({totals[1]} of {totals[0]})")
    print(f"w3m's words that Orvello shows too: {share(totals[3], totals[2]):6.2f} %"
          f"  ({totals[3]} of {totals[2]})")
    print("lowest pages (Orvello in w3m, w3m in Orvello):")
    pages.sort(key=lambda p: min(share(p[1][1], p[1][0]), share(p[1][3], p[1][2])))
    for name, row in pages[:5]:
        print(f"  {share(row[1], row[0]):6.2f} % {share(row[3], row[2]):6.2f} %  {name}")


if __name__ == "__main__":
    main()
