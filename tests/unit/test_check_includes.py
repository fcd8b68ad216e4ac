#!/usr/bin/env python3
"""The include check (scripts/check-includes.py) fails on what it is there to catch: an include
against the layers, a class in no layer, two classes that include each other; and passes a tree
that keeps to them, the two allowed pairs included.

    test_check_includes.py PATH/TO/check-includes.py
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "scripts",
                                                           "check-includes.py")

# A small tree in the program's layers; each case adds one include to it.
BASE = {
    "app_entry.cpp": ['components/TApplication'],
    "components/TApplication.h": [],
    "components/TApplication.cpp": ['components/TApplication', 'system/ProcessSetup'],
    "components/TWebBrowser.cpp": ['components/TWebBrowser', 'components/TBrowserWindow', 'browser/TWebPage'],
    "components/TWebBrowser.h": [],
    "components/TBrowserWindow.cpp": ['components/TBrowserWindow', 'components/TWebBrowser'],
    "components/TBrowserWindow.h": [],
    "browser/TWebPage.h": [],
    "browser/TWebPage.cpp": ['browser/TWebPage', 'webservices/EngineQuirks'],
    "webservices/EngineQuirks.h": [],
    "webservices/EngineQuirks.cpp": ['webservices/EngineQuirks', 'system/OpenFiles'],
    "system/OpenFiles.h": [],
    "system/OpenFiles.cpp": ['system/OpenFiles'],
    "system/ProcessSetup.h": [],
    "system/ProcessSetup.cpp": ['system/ProcessSetup'],
}


def check(extra):
    """Runs the check on the base tree with extra includes {file: [module, ...]}; returns its
    exit code and output."""
    with tempfile.TemporaryDirectory() as src:
        files = {name: list(includes) for name, includes in BASE.items()}
        for name, includes in extra.items():
            files.setdefault(name, []).extend(includes)
        for name, includes in files.items():
            path = os.path.join(src, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("".join('#include "%s.h"\n' % i for i in includes) + "#include <QObject>\n")
        done = subprocess.run([sys.executable, CHECK, src], capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout


class IncludeCheckTest(unittest.TestCase):
    def test_a_tree_that_keeps_to_the_layers_passes(self):
        code, out = check({})
        self.assertEqual(code, 0, out)
        self.assertIn("0 circles outside the allowed pairs, 0 includes against the layers", out)

    def test_what_it_catches(self):
        cases = {
            "an include upwards": ({"system/OpenFiles.cpp": ["components/TApplication"]},
                                   "system/OpenFiles includes components/TApplication, a layer above or beside it"),
            "an include beside": ({"browser/TWebPage.cpp": ["skin/SkinFrame"], "skin/SkinFrame.h": []},
                                  "browser/TWebPage includes skin/SkinFrame, a layer above or beside it"),
            "the engine's services reaching the browser": (
                {"webservices/EngineQuirks.cpp": ["browser/TWebPage"]},
                "webservices/EngineQuirks includes browser/TWebPage, a layer above or beside it"),
            "a folder in no layer": ({"widgets/Extra.h": []}, "widgets/Extra is in no layer"),
            "a circle through a third class": (
                {"system/OpenFiles.h": ["system/ProcessSetup"], "system/ProcessSetup.h": ["system/Other"],
                 "system/Other.h": ["system/OpenFiles"]},
                "classes that include each other: system/OpenFiles, system/Other, system/ProcessSetup"),
        }
        for name, (extra, said) in cases.items():
            with self.subTest(name):
                code, out = check(extra)
                self.assertEqual(code, 1, out)
                self.assertIn(said, out)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
