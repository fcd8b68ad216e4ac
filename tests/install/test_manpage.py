#!/usr/bin/env python3
"""The manual pages (English and Chinese) say what --help says: the same options, the same
version as the program and its Debian package.

    test_manpage.py PATH/TO/tavimora SOURCE_DIR
"""
import re
import subprocess
import sys
import unittest

PROGRAM, SOURCE = sys.argv[1:3] if len(sys.argv) >= 3 else (None, None)
PAGES = ("res/man/tavimora.1", "res/man/zh_CN/tavimora.1")


def output(*args):
    return subprocess.run([PROGRAM, *args], capture_output=True, text=True, timeout=20, check=True).stdout


def page(path):
    with open("%s/%s" % (SOURCE, path), encoding="utf-8") as f:
        return f.read()


def options_of(text):
    return sorted(set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", text)))


class ManualPageTest(unittest.TestCase):
    def test_the_pages_describe_the_options_of_help(self):
        helped = options_of(output("--help").split("\n\n", 1)[1])
        self.assertTrue(helped)
        for path in PAGES:
            with self.subTest(page=path):
                source = page(path)
                # Under OPTIONS each option is a tagged paragraph of its own, and the synopsis
                # names them all.
                described = options_of(re.sub(r"\\-", "-", source.split(".SH", 5)[4]))
                tagged = sorted(re.findall(r"^\.TP\n\.B (\\-\\-[a-z-]+)$", source, re.M))
                self.assertEqual(sorted(t.replace("\\-", "-") for t in tagged), helped)
                synopsis = source.split(".SH", 3)[2]
                self.assertEqual(options_of(synopsis.replace("\\-", "-")), helped)
                self.assertEqual(described, helped)

    def test_the_pages_the_program_and_the_package_say_one_version(self):
        version = output("--version").splitlines()[0].split()[1]
        for path in PAGES:
            with self.subTest(page=path):
                self.assertIn('"Tavimora %s"' % version, page(path).splitlines()[0])
        changelog = page("debian/changelog").splitlines()[0]
        self.assertRegex(changelog, r"^tavimora \(%s-\d+\) " % re.escape(version))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
