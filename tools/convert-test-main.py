#!/usr/bin/env python3
"""Turns QTest's main macros into the area programs' registration (tests/common/TestMain.h).

Run over test files written with QTEST_MAIN or QTEST_GUILESS_MAIN: python3 tools/convert-test-main.py FILE...
"""
import re
import sys

for path in sys.argv[1:]:
    text = open(path, encoding="utf-8").read()
    new = re.sub(r"\bQTEST_MAIN\(", "ZORVIK_TEST_MAIN(", text)
    new = re.sub(r"\bQTEST_GUILESS_MAIN\(", "ZORVIK_TEST_GUILESS_MAIN(", new)
    if new == text:
        continue
    if '#include "TestMain.h"' not in new:
        # After the last include of the file's head, so the registration macros are known.
        lines = new.split("\n")
        last = None
        for i, line in enumerate(lines):
            stripped = line.strip()
            if stripped.startswith("#include"):
                last = i
            elif stripped and not stripped.startswith(("//", "#pragma", "#if", "#endif", "#define")):
                break
        lines.insert(last + 1, '#include "TestMain.h"')
        new = "\n".join(lines)
    open(path, "w", encoding="utf-8").write(new)
    print("converted", path)
