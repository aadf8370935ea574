#!/usr/bin/env python3
"""The toolkit layer's contract, read from the built libraries.

    contract_check.py NAME=ARCHIVE[,ARCHIVE...] NAME=ARCHIVE[,ARCHIVE...]

Each NAME is a backend (its own namespace, vclqt or vclnull) with the
archives that hold the shared part and that backend. Checked, with nm:
a backend's objects define functions only in vcldriver (what it provides),
vcltest (the tests' input) and its own namespace, never a global function
or a method of the layer's public classes; the events (vclevents) are the
shared part's alone; every backend provides the same vcldriver and vcltest
functions. Prints ok/FAIL per check; exits non-zero when one fails.
"""
import subprocess
import sys

SHARED = {"Common.cpp.o", "Elements.cpp.o", "Keyboard.cpp.o", "Dates.cpp.o"}
# Qt's resource compiler makes these global functions for the artwork.
FOREIGN = ("qInitResources_", "qCleanupResources_")


def defined(archives):
    """(member, demangled name) of every strong function defined."""
    out = subprocess.run(["nm", "-C", "--defined-only", *archives], check=True, capture_output=True, text=True).stdout
    member, found = None, []
    for line in out.splitlines():
        if line.endswith(":"):
            member = line[:-1]
        elif line[17:19] == "T ":
            found.append((member, line[19:]))
    return found


def main():
    failures = 0

    def check(what, bad):
        nonlocal failures
        if bad:
            failures += 1
            print(f"FAIL: {what}: " + "; ".join(sorted(bad)[:10]))
        else:
            print(f"ok: {what}")

    provided = {}
    for arg in sys.argv[1:]:
        name, archives = arg.split("=", 1)
        symbols = defined(archives.split(","))
        backend = [(m, s) for m, s in symbols if m not in SHARED]
        own = ("vcldriver::", "vcltest::", name + "::")
        check(f"{name}: the backend defines functions only in vcldriver, vcltest and {name}",
              {f"{m}: {s}" for m, s in backend if not s.startswith(own) and not s.startswith(FOREIGN)})
        check(f"{name}: the events are the shared part's alone",
              {f"{m}: {s}" for m, s in backend if s.startswith("vclevents::")})
        check(f"{name}: the shared part defines the events",
              set() if any(s.startswith("vclevents::") for m, s in symbols if m in SHARED) else {"none"})
        provided[name] = {s for m, s in backend if s.startswith(("vcldriver::", "vcltest::"))}
    names = list(provided)
    for other in names[1:]:
        check(f"{names[0]} and {other} provide the same contract",
              {f"only {names[0]}: {s}" for s in provided[names[0]] - provided[other]} |
              {f"only {other}: {s}" for s in provided[other] - provided[names[0]]})
    print(f"contract: {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
