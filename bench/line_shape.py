#!/usr/bin/env python3
"""The shape of the lines Orvello writes, beside those of a text browser.

    python3 bench/line_shape.py [ORVELLO|w3m] [CORPUS] [PAGES] [SEED]
      ORVELLO  the executable, with its Orvello.INI beside it (default build/bin/Orvello);
               w3m for `w3m -dump` of the same pages
      CORPUS   made by make-corpus.sh (default corpus/): pages.list and pages/
      PAGES    how many pages to draw at random from pages.list (default 40)
      SEED     the seed of that draw (default 1): the draw of bench/word_share.py

Printed, over all the pages drawn: the share of lines that are empty, that
hold only blanks and tabs, that end in a blank or a tab; the pages with more
than one empty line in a row, and the longest such run; the lines that begin
with a bullet (U+2022, after blanks), and of them those with nothing else.
Prints figures only.
"""
import os
import random
import re
import subprocess
import sys
import tempfile

BULLET = "\u2022"


def text_of(exe, page, out):
    if exe == "w3m":
        run = subprocess.run(["w3m", "-dump", "-T", "text/html", "-I", "UTF-8", "-O", "UTF-8",
                              "-cols", "200", page], capture_output=True, check=True)
        return run.stdout.decode("utf-8", errors="replace")
    if os.path.exists(out):
        os.remove(out)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    run = subprocess.run([exe, page, out], env=env, capture_output=True)
    if run.stderr:
        sys.exit(f"Orvello failed on {page}: {run.stderr.decode(errors='replace').strip()}")
    if not os.path.exists(out):
        return ""
    with open(out, "rb") as f:
        return f.read().decode("utf-8", errors="replace")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    exe = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build/bin/Orvello")
    if exe != "w3m":
        exe = os.path.realpath(exe)
    corpus = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "corpus")
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 40
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    with open(os.path.join(corpus, "pages.list")) as f:
        names = [line.strip() for line in f if line.strip()]
    drawn = random.Random(seed).sample(names, min(count, len(names)))

    lines = empty = blank_only = ends_blank = bullets = alone = 0
    pages_with_runs = longest = 0
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "page.txt")
        for name in drawn:
            page_lines = re.split(r"\r\n|\n", text_of(exe, os.path.join(corpus, "pages", name), out))
            if page_lines and page_lines[-1] == "":
                page_lines.pop()  # the final line break
            run = page_longest = 0
            for line in page_lines:
                lines += 1
                if line == "":
                    empty += 1
                    run += 1
                    page_longest = max(page_longest, run)
                    continue
                run = 0
                stripped = line.strip(" \t")
                blank_only += stripped == ""
                ends_blank += line[-1] in " \t"
                if stripped.startswith(BULLET):
                    bullets += 1
                    alone += stripped == BULLET
            pages_with_runs += page_longest > 1
            longest = max(longest, page_longest)

    def share(part, whole):
        return 100.0 * part / whole if whole else 0.0

    print(f"{exe}: {len(drawn)} pages drawn with seed {seed}, {lines} lines")
    print(f"  empty {share(empty, lines):.1f} %, only blanks {share(blank_only, lines):.2f} %, "
          f"ending in blanks {share(ends_blank, lines):.2f} %")
    print(f"  pages with more than one empty line in a row: {pages_with_runs} (longest run {longest})")
    print(f"  bullets {bullets}, alone on their line {alone} ({share(alone, bullets):.2f} %)")


if __name__ == "__main__":
    main()
