#!/usr/bin/env python3
"""CHARSET on real pages: every page of the corpus converts to valid UTF-8,
and pages made in each listed character set convert to valid UTF-8 that
holds the page's letters.

  python3 bench/charset-check.py [BUILD_DIR] [CORPUS_DIR]

BUILD_DIR (default build) holds bin/Orvello; the default configuration
(converter/Orvello.INI, which switches CHARSET on) is put beside a copy of
it. CORPUS_DIR (default corpus/, made by bench/make-corpus.sh) holds pages/
and pages.list.

The pages in other sets are a few corpus pages, each with a paragraph of the
set's own letters added, converted into the set with `iconv -c` (characters
it lacks are dropped) and their declaration replaced by the set's (none for
UTF-16 with a mark; `<meta charset="utf-16">` for UTF-16 without one; an
XML declaration's encoding likewise). A
page's letters are those of its text as Python's HTML parser reads it from
`iconv -f SET -t UTF-8` of the page (script and style left out); the share
printed is the part of them, counted with repeats, found in the output.
"""
import collections
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
CORPUS = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "corpus")

SAMPLES = {
    "western": "Fran\u00e7ais : d\u00e9j\u00e0 vu, gar\u00e7on, na\u00efve ; Deutsch: M\u00fcller, Stra\u00dfe, \u00c4rger.",
    "central": "\u010ce\u0161tina: p\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148 \u00fap\u011bl \u010f\u00e1belsk\u00e9 \u00f3dy; "
               "Polski: za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105 ja\u017a\u0144.",
    "cyrillic": "\u0420\u0443\u0441\u0441\u043a\u0438\u0439: \u0441\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451 "
                "\u044d\u0442\u0438\u0445 \u043c\u044f\u0433\u043a\u0438\u0445 \u0444\u0440\u0430\u043d\u0446\u0443\u0437\u0441\u043a\u0438\u0445 "
                "\u0431\u0443\u043b\u043e\u043a.",
    "japanese": "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8\u3001\u3072\u3089\u304c\u306a\u3068\u30ab\u30bf\u30ab\u30ca\u3002",
    "simplified": "\u4e2d\u6587\u7b80\u4f53\u5b57\u6d4b\u8bd5\uff0c\u6c49\u5b57\u3002",
    "traditional": "\u4e2d\u6587\u7e41\u9ad4\u5b57\u6e2c\u8a66\uff0c\u6f22\u5b57\u3002",
}
SETS = [  # (iconv's name, the label declared, the sample, a byte-order mark)
    ("ISO-8859-1", "iso-8859-1", "western", b""),
    ("ISO-8859-15", "iso-8859-15", "western", b""),
    ("CP1252", "windows-1252", "western", b""),
    ("ISO-8859-2", "iso-8859-2", "central", b""),
    ("CP1250", "windows-1250", "central", b""),
    ("ISO-8859-5", "iso-8859-5", "cyrillic", b""),
    ("CP1251", "windows-1251", "cyrillic", b""),
    ("KOI8-R", "koi8-r", "cyrillic", b""),
    ("SHIFT_JIS", "shift_jis", "japanese", b""),
    ("EUC-JP", "euc-jp", "japanese", b""),
    ("GB18030", "gb18030", "simplified", b""),
    ("BIG5", "big5", "traditional", b""),
    ("UTF-16LE", "", "cyrillic", b"\xff\xfe"),
    ("UTF-16BE", "", "japanese", b"\xfe\xff"),
    ("UTF-16LE", "utf-16", "central", b""),
    ("UTF-16BE", "utf-16be", "simplified", b""),
]
SOURCES = ["git-doc__MyFirstContribution.html", "git-doc__ReviewingGuidelines.html", "postgresql-doc-15__html_acronyms.html",
           "python3.11-doc__html_about.html"]


class Text(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts, self.skip = [], 0

    def handle_starttag(self, tag, attrs):
        self.skip += tag in ("script", "style")

    def handle_endtag(self, tag):
        self.skip -= tag in ("script", "style") and self.skip > 0

    def handle_data(self, data):
        if not self.skip:
            self.parts.append(data)


def letters(text):
    return collections.Counter(c for c in text if c.isalpha())


def convert(work, data):
    src, dst = os.path.join(work, "in.htm"), os.path.join(work, "out.txt")
    with open(src, "wb") as f:
        f.write(data)
    if os.path.exists(dst):
        os.remove(dst)
    run = subprocess.run([os.path.join(work, "Orvello"), src, dst], capture_output=True)
    if not os.path.exists(dst):
        return None, run.stderr.decode("utf-8", "replace").strip()
    with open(dst, "rb") as f:
        return f.read(), ""


def main():
    work = tempfile.mkdtemp(prefix="charset-check.")
    try:
        shutil.copy(os.path.join(BUILD, "bin", "Orvello"), work)
        shutil.copy(os.path.join(ROOT, "converter", "Orvello.INI"), work)

        with open(os.path.join(CORPUS, "pages.list")) as f:
            pages = [line.strip() for line in f if line.strip()]
        invalid = []
        for name in pages:
            with open(os.path.join(CORPUS, "pages", name), "rb") as f:
                out, error = convert(work, f.read())
            try:
                if out is None:
                    raise ValueError(error)
                out.decode("utf-8")
            except ValueError as e:
                invalid.append(f"{name}: {e}")
        print(f"corpus: {len(pages) - len(invalid)} of {len(pages)} outputs valid UTF-8")
        for line in invalid[:20]:
            print("  ", line)

        failed = bool(invalid)
        print(f"{'set':<12} {'declared':<13} {'mark':<5} pages  valid  letters found")
        for iconv_name, label, sample, bom in SETS:
            valid = found = total = 0
            for name in SOURCES:
                with open(os.path.join(CORPUS, "pages", name), encoding="utf-8", errors="replace") as f:
                    page = f.read()
                page = re.sub(r"<meta[^>]*charset[^>]*>", "", page, flags=re.I)
                page = re.sub(r"<\?xml[^>]*\?>", f'<?xml version="1.0" encoding="{label}"?>' if label else "", page)
                declaration = f'<meta charset="{label}">' if label else ""
                page = re.sub(r"<head>", "<head>" + declaration, page, count=1, flags=re.I)
                if declaration not in page:
                    page = declaration + page
                page = re.sub(r"<body([^>]*)>", r"<body\1><p>" + SAMPLES[sample] + "</p>", page, count=1, flags=re.I)
                data = subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", iconv_name], input=page.encode("utf-8"),
                                      capture_output=True).stdout
                data = bom + data
                expected = subprocess.run(["iconv", "-f", iconv_name, "-t", "UTF-8"], input=data[len(bom):],
                                          capture_output=True, check=True).stdout.decode("utf-8")
                parser = Text()
                parser.feed(expected)
                want = letters("".join(parser.parts))
                out, error = convert(work, data)
                if out is None:
                    print(f"   {name} in {iconv_name}: {error}")
                    continue
                try:
                    got = letters(out.decode("utf-8"))
                    valid += 1
                except UnicodeDecodeError:
                    got = collections.Counter()
                total += sum(want.values())
                found += sum(min(n, got[c]) for c, n in want.items())
                missing = [w for w in re.findall(r"\w+", SAMPLES[sample]) if w not in out.decode("utf-8", "replace")]
                if missing:
                    print(f"   {name} in {iconv_name}: words of the sample not in the output: {' '.join(missing)}")
                    failed = True
            share = 100.0 * found / total if total else 0.0
            failed = failed or valid < len(SOURCES) or found < total
            print(f"{iconv_name:<12} {label or '-':<13} {'yes' if bom else 'no':<5} {len(SOURCES):>5} {valid:>6}"
                  f"  {share:6.2f}% of {total}")
        return 1 if failed else 0
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
