#!/usr/bin/env python3
"""Checks that every relative link and anchor in the Markdown files resolves.

    python3 scripts/check-links.py [--exclude PATH]... [ROOT]

ROOT (default: the repository this script is in) is searched for *.md files:
those git knows of (tracked, or new and not ignored) when ROOT is in a git
work tree, every one below ROOT otherwise; an --exclude PATH (relative to
ROOT) leaves out that file or folder.

For every link [text](target), image ![alt](target) and reference
definition [name]: target outside code blocks and code spans:
  - a URL with a scheme (https:, mailto:, ...) is not checked;
  - a relative path must name a file or a folder inside ROOT (a path that
    begins with / is taken from ROOT, as GitHub does);
  - an anchor (#name, or page.md#name) must be a heading of that Markdown
    file, by GitHub's rule: the heading's text in lower case, without
    punctuation but '-' and '_', blanks made '-', a repeated one numbered
    -1, -2, ...; or an explicit <a name="..."> or id="...".
Prints one line per broken link (FILE:LINE: what) and exits 1 if there is
any, 0 otherwise.
"""
import argparse
import os
import re
import subprocess
import sys
import urllib.parse

SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
ATX = re.compile(r"^ {0,3}(#{1,6})[ \t]+(.*?)(?:[ \t]+#+)?[ \t]*$")
SETEXT = re.compile(r"^ {0,3}(=+|-+)[ \t]*$")
CODE_SPAN = re.compile(r"(`+)(.+?)\1", re.S)
# [text](target "title"): the text may hold one level of brackets (an image).
INLINE = re.compile(r"!?\[((?:[^\[\]]|\[[^\[\]]*\])*)\]\(\s*(<[^>]*>|[^()\s]*(?:\([^()\s]*\)[^()\s]*)*)(?:\s+(?:\"[^\"]*\"|'[^']*'|\([^)]*\)))?\s*\)")
REFDEF = re.compile(r"^ {0,3}\[[^\]]+\]:\s*(<[^>]*>|\S+)")
EXPLICIT = re.compile(r"<a\s[^>]*\bname=\"([^\"]+)\"|\bid=\"([^\"]+)\"")


def markdown_files(root, excludes):
    files = None
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others",
                              "--exclude-standard", "--", "*.md"],
                             capture_output=True, check=True).stdout
        files = sorted({f for f in out.decode().split("\0") if f})
    except (OSError, subprocess.CalledProcessError):
        pass
    if files is None:
        files = []
        for folder, dirs, names in os.walk(root):
            dirs[:] = sorted(d for d in dirs if d != ".git")
            for name in sorted(names):
                if name.endswith(".md"):
                    files.append(os.path.relpath(os.path.join(folder, name), root))
    keep = []
    for f in files:
        norm = os.path.normpath(f)
        if any(norm == e or norm.startswith(e + os.sep) for e in excludes):
            continue
        if os.path.isfile(os.path.join(root, norm)):
            keep.append(norm)
    return keep


def prose_lines(text):
    """Yields (line number, line) of the lines outside fenced and indented code
    blocks, with code spans blanked out."""
    fence = None
    previous_blank = True
    in_indented = False
    for number, line in enumerate(text.split("\n"), 1):
        if fence:
            m = FENCE.match(line)
            if m and m.group(1)[0] == fence[0] and len(m.group(1)) >= len(fence):
                fence = None
            previous_blank = False
            continue
        m = FENCE.match(line)
        if m:
            fence = m.group(1)
            continue
        blank = not line.strip()
        if (line.startswith("    ") or line.startswith("\t")) and (previous_blank or in_indented):
            in_indented = True
            continue
        if not blank:
            in_indented = False
        previous_blank = blank
        yield number, line


def blank_code_spans(line):
    return CODE_SPAN.sub(lambda m: " " * len(m.group(0)), line)


def heading_text(raw):
    """The text a heading shows: code spans keep their content, links their
    text, images their alternative text; emphasis marks and tags go."""
    text = CODE_SPAN.sub(lambda m: m.group(2).strip(), raw)
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"<[^>]+>", "", text)
    text = re.sub(r"(\*+|(?<!\w)_+|_+(?!\w))", "", text)
    return text


def slug(text):
    text = text.strip().lower()
    text = "".join(c for c in text if c.isalnum() or c in " -_")
    return text.replace(" ", "-")


def anchors_of(text):
    found = set()
    seen = {}
    lines = list(prose_lines(text))
    plain = text.split("\n")
    for index, (number, line) in enumerate(lines):
        title = None
        m = ATX.match(line)
        if m:
            title = m.group(2)
        elif (number < len(plain) and SETEXT.match(plain[number]) and line.strip()
              and not ATX.match(line) and (index + 1 < len(lines) and lines[index + 1][0] == number + 1)):
            title = line.strip()
        for explicit in EXPLICIT.finditer(line):
            found.add(explicit.group(1) or explicit.group(2))
        if title is None:
            continue
        base = slug(heading_text(title))
        count = seen.get(base, 0)
        seen[base] = count + 1
        found.add(base if count == 0 else "%s-%d" % (base, count))
    return found


def links_of(text):
    for number, line in prose_lines(text):
        line = blank_code_spans(line)
        m = REFDEF.match(line)
        if m:
            yield number, m.group(1)
            continue
        for m in INLINE.finditer(line):
            yield number, m.group(2)


def check(root, excludes):
    root = os.path.abspath(root)
    problems = []
    cache = {}

    def anchors(path):
        if path not in cache:
            with open(path, encoding="utf-8") as f:
                cache[path] = anchors_of(f.read())
        return cache[path]

    files = markdown_files(root, excludes)
    for rel in files:
        path = os.path.join(root, rel)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for number, target in links_of(text):
            target = target.strip("<>")
            if not target or SCHEME.match(target) or target.startswith("//"):
                continue
            where, _, anchor = target.partition("#")
            where = urllib.parse.unquote(where)
            anchor = urllib.parse.unquote(anchor)
            if where.startswith("/"):
                goal = os.path.normpath(os.path.join(root, where.lstrip("/")))
            elif where:
                goal = os.path.normpath(os.path.join(os.path.dirname(path), where))
            else:
                goal = path
            if goal != root and not goal.startswith(root + os.sep):
                problems.append("%s:%d: %s leads out of %s" % (rel, number, target, root))
                continue
            if not os.path.exists(goal):
                problems.append("%s:%d: %s: no such file" % (rel, number, target))
                continue
            if anchor and goal.endswith(".md") and os.path.isfile(goal):
                if anchor not in anchors(goal):
                    problems.append("%s:%d: %s: no heading with the anchor #%s in %s"
                                    % (rel, number, target, anchor, os.path.relpath(goal, root)))
    return files, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("root", nargs="?",
                        default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--exclude", action="append", default=[])
    args = parser.parse_args()
    excludes = [os.path.normpath(e) for e in args.exclude]
    files, problems = check(args.root, excludes)
    for p in problems:
        print(p)
    if not files:
        print("no Markdown file under %s" % os.path.abspath(args.root))
        return 1
    print("%d Markdown files, %d broken links" % (len(files), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
