#!/usr/bin/env python3
"""The link check reports each broken link of the fixture under links/, and no
other: every link there that resolves (anchors by GitHub's rule, a repeated
heading, a setext heading, an explicit anchor, a path from the root, an escaped
blank) and every one in code must pass unreported."""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check-links.py")


def run(*args):
    result = subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)
    return result.returncode, result.stdout.splitlines()


class CheckLinks(unittest.TestCase):
    def test_fixture_reports_exactly_its_broken_links(self):
        code, lines = run(os.path.join(HERE, "links"))
        self.assertEqual(code, 1)
        self.assertEqual(lines, [
            "index.md:18: missing.md: no such file",
            "index.md:18: sub/other.md#no-such-heading: no heading with the anchor "
            "#no-such-heading in sub/other.md",
            "index.md:19: #nowhere: no heading with the anchor #nowhere in index.md",
            "index.md:19: sub/other.md#links-that-break: no heading with the anchor "
            "#links-that-break in sub/other.md",
            "index.md:22: sub/missing.png: no such file",
            "3 Markdown files, 5 broken links",
        ])

    def test_excluded_page_is_not_checked(self):
        code, lines = run("--exclude", "index.md", os.path.join(HERE, "links"))
        self.assertEqual((code, lines), (0, ["2 Markdown files, 0 broken links"]))

    def test_a_folder_without_markdown_fails(self):
        code, lines = run(os.path.join(HERE, "links", "sub"), "--exclude", "other.md",
                          "--exclude", "two words.md")
        self.assertEqual(code, 1)
        self.assertTrue(lines[-1].startswith("no Markdown file under "), lines)


if __name__ == "__main__":
    unittest.main()
