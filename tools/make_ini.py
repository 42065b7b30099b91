#!/usr/bin/env python3
"""Writes Orvello's default configuration file (converter/Orvello.INI).

    python3 tools/make_ini.py [OUTPUT]     (default: converter/Orvello.INI)

The file is committed data; run this again only to change it. Lines end in
CR LF: the configuration loader ends a line at CR, and a LF alone would be an
ordinary byte of the line.

What goes in:
  [TAGS]     block tags give line breaks, list items a bullet, table cells a
             tab, so the line structure of a page survives.
  [SYMBOLS]  every HTML5 named character reference (Python's html.entities)
             with its UTF-8 bytes; numeric references "#NN" and "#XNN" only
             where the text differs from the character's UTF-8, which the
             NUMERIC rule writes for every other one: white space as a
             blank, other control characters as nothing.
  [SKIP]     script and style: their content is program text, not page text.
  [PRE]      preformatted elements keep their line breaks (as CR LF) and tabs.
  [RULES]    HTML's own reading where the plain scanner differs: comments,
             quoted attribute values, references written as they stand
             when not listed, any numeric reference as UTF-8, white space
             collapsed, one empty line at most, bullets on their item's line,
             the page read in its own character set and written as UTF-8,
             ordered lists numbered, images' alt text written.

The program reads this file at every start, so its size is part of the cost
of converting one page.

Lookups upper-case the name and the first entry of a name wins. So where two
references differ only in letter case ("dagger" and "Dagger") the lower-case
one is written first: it is the one that takes effect.
"""
import html.entities
import os
import sys

CRLF = [13, 10]
BULLET = list("\u2022".encode("utf-8"))


def nums(text):
    return [ord(c) for c in text]


# Tag name (as the scanner looks it up: "/P" for </p>, "BR/" for <br/>) and
# its replacement bytes, with a comment.
TAGS = [
    ("; Line breaks", None),
    ("BR", CRLF), ("BR/", CRLF),
    ("; Paragraphs and blocks: a break before and after, so text never runs into the next block", None),
    ("P", CRLF), ("/P", CRLF),
    ("DIV", CRLF), ("/DIV", CRLF),
    ("BLOCKQUOTE", CRLF), ("/BLOCKQUOTE", CRLF),
    ("PRE", CRLF), ("/PRE", CRLF),
    ("ADDRESS", CRLF), ("/ADDRESS", CRLF),
    ("CENTER", CRLF), ("/CENTER", CRLF),
    ("SECTION", CRLF), ("/SECTION", CRLF),
    ("ARTICLE", CRLF), ("/ARTICLE", CRLF),
    ("ASIDE", CRLF), ("/ASIDE", CRLF),
    ("HEADER", CRLF), ("/HEADER", CRLF),
    ("FOOTER", CRLF), ("/FOOTER", CRLF),
    ("NAV", CRLF), ("/NAV", CRLF),
    ("MAIN", CRLF), ("/MAIN", CRLF),
    ("FIGURE", CRLF), ("/FIGURE", CRLF),
    ("FIGCAPTION", CRLF), ("/FIGCAPTION", CRLF),
    ("FORM", CRLF), ("/FORM", CRLF),
    ("FIELDSET", CRLF), ("/FIELDSET", CRLF),
    ("DETAILS", CRLF), ("/DETAILS", CRLF),
    ("SUMMARY", CRLF), ("/SUMMARY", CRLF),
    ("; The title ends its line", None),
    ("/TITLE", CRLF),
    ("; Headings: a blank line before, a break after", None),
] + [(f"{p}H{n}", CRLF * (2 if p == "" else 1)) for n in range(1, 7) for p in ("", "/")] + [
    ("; Lists: each item on a line of its own with a bullet", None),
    ("UL", CRLF), ("/UL", CRLF),
    ("OL", CRLF), ("/OL", CRLF),
    ("DL", CRLF), ("/DL", CRLF),
    ("MENU", CRLF), ("/MENU", CRLF),
    ("LI", CRLF + nums("  ") + BULLET + nums(" ")),
    ("DT", CRLF),
    ("DD", CRLF + nums("    ")),
    ("; Tables: a row a line, cells separated by a tab", None),
    ("TABLE", CRLF), ("/TABLE", CRLF),
    ("CAPTION", CRLF), ("/CAPTION", CRLF),
    ("TR", CRLF),
    ("TD", [9]), ("TH", [9]),
    ("; A rule across", None),
    ("HR", CRLF + nums("-" * 40) + CRLF), ("HR/", CRLF + nums("-" * 40) + CRLF),
]

# Elements whose content is dropped (the values are not used).
SKIP = ["SCRIPT", "STYLE"]

RULES = [("COMMENTS", 1), ("QUOTES", 1), ("REFERENCES", 1), ("NUMERIC", 1), ("WHITESPACE", 1), ("EMPTYLINES", 1),
         ("BULLETS", 1), ("CHARSET", 1), ("NUMBERS", 1), ("IMAGES", 1)]
RULES_COMMENT = [
    "; HTML's own reading where the plain scanner differs. NAME = 1 switches a",
    "; rule on; without the line (or with 0) the scan is the plain one.",
    ";   COMMENTS    <!-- opens a comment whatever follows it; it ends at the first",
    ";               --> (or --!>); <!--> and <!---> are empty comments",
    ";   QUOTES      a > inside a quoted attribute value does not end the tag",
    ";   REFERENCES  a reference is & and letters and digits, &# and digits or",
    ";               &#x and hex digits, ended by the first other byte (a ; right",
    ";               after it belongs to it); one that [SYMBOLS] does not list is",
    ";               written as it stands",
    ";   NUMERIC     a numeric reference that [SYMBOLS] does not list gives its",
    ";               character in UTF-8 (0, surrogates and values past U+10FFFF",
    ";               give U+FFFD; 128-159 the windows-1252 characters)",
    ";   WHITESPACE  a run of the text's blanks, tabs and line breaks writes one",
    ";               blank, none at the start or the end of a line; the bytes",
    ";               written here are kept as they are; [PRE] text keeps its",
    ";               blanks and lines",
    ";   EMPTYLINES  with WHITESPACE, at most this many empty lines in a row; none",
    ";               at the start of the output or before its end",
    ";   BULLETS     with WHITESPACE, a list item's bullet and a definition's indent",
    ";               stay on the line of the item's first words; an item with no",
    ";               words writes none",
    ";   CHARSET     the page is read in the character set it declares (a byte-order",
    ";               mark, <meta charset>, <meta http-equiv=Content-Type content=",
    ";               \"...; charset=...\">, <?xml ... encoding=...?>) and written as",
    ";               UTF-8; bytes not valid in it give U+FFFD; the bytes written",
    ";               here are kept as they are. A page that declares none is UTF-8",
    ";               when its first 124 KiB are, otherwise in FALLBACK's set",
    ";   FALLBACK    with CHARSET, that set, named by a label of the Encoding",
    ";               standard as text (FALLBACK = windows-1250); without the line,",
    ";               the ANSI code page of the user's locale on Windows,",
    ";               windows-1252 elsewhere",
    ";   NUMBERS     the items of an <ol> are numbered where LI writes a bullet:",
    ";               LI's bytes after its last line break, less the blanks and",
    ";               tabs around them, are the bullet, and give way to the item's",
    ";               number and a dot (counted from the list's start attribute,",
    ";               else 1; letters or Roman numerals by its type a, A, i or I);",
    ";               nested lists count on their own, eight deep; deeper, and in",
    ";               a <ul> or <menu>, items keep the bullet",
    ";   IMAGES      an <img> writes the text of its alt attribute where it stands,",
    ";               read as text (its references too); an empty alt or none",
    ";               writes nothing",
]

# Elements whose line breaks are kept: each one writes these bytes.
PRE = [("PRE", CRLF), ("LISTING", CRLF), ("XMP", CRLF), ("TEXTAREA", CRLF)]

# Code points that stand for control bytes: white space becomes a blank, as
# the scanner treats the source's own line breaks and tabs; the others give
# nothing, so no control byte reaches the text.
WHITE = {9: " ", 10: " ", 12: " ", 13: " "}

# What the NUMERIC rule writes for a numeric reference that no line lists:
# the character, but for those that browsers replace.
WINDOWS_1252_UNDEFINED = {0x81, 0x8D, 0x8F, 0x90, 0x9D}


def numeric_rule_char(cp):
    if cp == 0 or cp > 0x10FFFF or 0xD800 <= cp <= 0xDFFF:
        return "\ufffd"
    if 0x80 <= cp <= 0x9F and cp not in WINDOWS_1252_UNDEFINED:
        return bytes([cp]).decode("cp1252")
    return chr(cp)


def numeric_char(cp):
    """The character a numeric reference to `cp` stands for, or "" for none."""
    if cp in WHITE:
        return WHITE[cp]
    if cp < 32 or cp == 127:
        return ""
    if 0x80 <= cp <= 0x9F:
        # Web pages mean Windows-1252 by these; five of them have no character.
        try:
            return bytes([cp]).decode("cp1252")
        except UnicodeDecodeError:
            return ""
    return chr(cp)


def line(name, text_or_bytes, sep=", ", eq=" = "):
    if isinstance(text_or_bytes, str):
        value = sep.join(str(b) for b in text_or_bytes.encode("utf-8"))
    else:
        value = sep.join(str(b) for b in text_or_bytes)
    return f"{name}{eq}{value}".rstrip()


# The thousands of symbol lines are written without blanks: every byte of the
# file is read at every start.
def symbol(name, text):
    return line(name, text, sep=",", eq="=")


def symbol_lines():
    out = ["; Named character references (HTML5), UTF-8 bytes"]
    named = {}
    for key, text in html.entities.html5.items():
        name = key[:-1] if key.endswith(";") else key
        # A name is cut at ";" (comment) and "=": such names cannot be written.
        if ";" in name or "=" in name or not name:
            continue
        named[name] = text
    # Group names by their capitals; in each group the lower-case spelling
    # first, as the first entry of a name is the one found.
    order = sorted(named, key=lambda n: (n.upper(), n != n.lower(), n))
    out += [symbol(n, named[n]) for n in order]

    out.append("; Numeric character references (#NN decimal, #XNN hexadecimal) that do not")
    out.append("; give their character: white space and control characters")
    for cp in range(0, 256):
        text = numeric_char(cp)
        if text == numeric_rule_char(cp):
            continue
        out.append(symbol(f"#{cp}", text))
        out.append(symbol(f"#X{cp:X}", text))
        # Zero-padded spellings that page generators write ("&#039;", "&#x0A;").
        if cp < 100:
            out.append(symbol(f"#{cp:03d}", text))
        if cp < 0x10:
            out.append(symbol(f"#X{cp:02X}", text))
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "converter", "Orvello.INI")
    lines = [
        "; Orvello's configuration: which tag and which character reference becomes",
        "; which bytes. Written by tools/make_ini.py; edit freely.",
        ";",
        "; NAME = byte, byte, ...   (decimal, or hexadecimal after $, X or 0X)",
        "; Names are matched without regard to letter case; the first entry of a",
        "; name wins. A tag or reference that is not listed gives nothing.",
        "; Text after ; is a comment. Lines end in CR LF.",
        "",
        "[TAGS]",
    ]
    for name, value in TAGS:
        lines.append(name if value is None else line(name, value))
    lines += ["", "[SKIP]", "; The content of these elements is dropped, up to their closing tag"]
    lines += SKIP
    lines += ["", "[PRE]", "; Inside these elements each line break writes these bytes, a tab a tab"]
    lines += [line(name, value) for name, value in PRE]
    lines += ["", "[RULES]"] + RULES_COMMENT + [f"{name} = {value}" for name, value in RULES]
    lines += ["", "[SYMBOLS]"] + symbol_lines()
    data = "\r\n".join(lines).encode("ascii") + b"\r\n"
    with open(target, "wb") as f:
        f.write(data)
    print(f"{target}: {len(lines)} lines, {len(data)} bytes")


if __name__ == "__main__":
    main()
