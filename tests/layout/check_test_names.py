#!/usr/bin/env python3
"""Every test is named "<folder>.<name>" after the folder below tests/ that
registers it, and no folder's name stands in a test name of another folder:
`ctest -R <folder>` runs exactly that folder's tests.

    check_test_names.py <ctest> <build folder> <source folder>

The folder of a test is the one whose copy in the build it runs in (the
default of add_test and gtest_discover_tests), else the folder whose
CMakeLists.txt registered it.
"""
import json
import os
import subprocess
import sys


def main():
    ctest, build, source = sys.argv[1:4]
    listing = json.loads(subprocess.run([ctest, "--show-only=json-v1"], cwd=build, check=True,
                                        capture_output=True, text=True).stdout)
    graph = listing["backtraceGraph"]
    roots = [os.path.join(os.path.realpath(top), "tests") + os.sep for top in (source, build)]

    def below_tests(path):
        path = os.path.realpath(path)
        for root in roots:
            if path.startswith(root):
                return path[len(root):].split(os.sep)[0]
        return None

    def folder_of(test):
        # Tests run in the build's copy of their folder, unless told
        # otherwise; then the file that registered them tells.
        for prop in test.get("properties", []):
            if prop["name"] == "WORKING_DIRECTORY" and below_tests(prop["value"]):
                return below_tests(prop["value"])
        node = test.get("backtrace")
        while node is not None:
            folder = below_tests(graph["files"][graph["nodes"][node]["file"]])
            if folder:
                return folder
            node = graph["nodes"][node].get("parent")
        return None

    tests = [(test["name"], folder_of(test)) for test in listing["tests"]]
    folders = sorted({folder for _, folder in tests if folder})
    faults = []
    for name, folder in tests:
        if folder is None:
            faults.append(f"{name}: registered outside tests/")
        elif not name.startswith(folder + "."):
            faults.append(f"{name}: a test of tests/{folder} is named {folder}.<name>")
        for other in folders:
            if other != folder and other in name:
                faults.append(f"{name}: a test of tests/{folder} whose name holds \"{other}\" "
                              f"(`ctest -R {other}` would run it)")
    for fault in faults:
        print(fault)
    print(f"{len(tests)} tests in {len(folders)} folders, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
