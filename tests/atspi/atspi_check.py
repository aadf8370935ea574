#!/usr/bin/python3
"""What a screen reader finds in the Selvora window, read through AT-SPI.

Starts the program (the binary given as the first argument) with Qt's AT-SPI
bridge switched on, finds it on the AT-SPI desktop and checks that every
element of the window has a name and that the fields, the button, the
pictures and the eighteen score labels are named as a screen reader should
read them. Then it runs a whole forecast with the keyboard alone (xdotool
keys) and reads the score labels again: each must read "<caption> <digit>".

Runs inside a private D-Bus session on a private X server; DISPLAY and
DBUS_SESSION_BUS_ADDRESS come from the caller (scripts/test-atspi.sh).
Prints ok/FAIL per check and ends with "atspi: N passed, N failed".
"""

import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "outside"))
from design import Design  # noqa: E402

DESIGN = Design()
# Score captions in category order, as the score labels start their names.
CAPTIONS = DESIGN.captions

# The role Qt gives each kind of element.
ROLES = {"Image": "filler", "Edit": "text", "MonthCalendar": "table", "BitBtn": "push button"}


def role_of(element):
    return next(role for kind, role in ROLES.items() if element.startswith(kind))


# Named elements of the window: (role, name), the window's elements as the
# design names them and the menu's entries.
NAMED = sorted({(role_of(e), name) for e, name in DESIGN.names.items()}) + [
    ("menu item", "Programm"),
    ("menu item", "Über"),
    ("menu item", "Beenden"),
    ("menu item", "Homepage"),
    ("menu item", "Copyright"),
]

N = DESIGN.names
BIRTH, NAME, MONTH, BUTTON = N["Edit1"], N["Edit2"], N["Edit3"], N["BitBtn1"]
BIRTH_CALENDAR, MONTH_CALENDAR, CLOCK = N["MonthCalendar1"], N["MonthCalendar2"], N["Image7"]

passed = failed = 0


def check(what, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print(f"ok: {what}")
    else:
        failed += 1
        print(f"FAIL: {what}" + (f" ({detail})" if detail else ""))
    sys.stdout.flush()


def finish():
    print(f"atspi: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


def wait_for(condition, seconds):
    """Polls condition() until it is true or the time is up; its last value."""
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > end:
            return value
        time.sleep(0.1)


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


class Window:
    """The program's accessible tree, read fresh on every question."""

    def __init__(self, app):
        self.app = app
        frame = app[0]
        self.client = next(c for c in frame if c is not None and c.getRoleName() == "filler")
        self.menu = next(c for c in frame if c is not None and c.getRoleName() == "menu bar")

    def elements(self):
        """What the window itself puts up: the elements on its client area
        and the menu entries (not the parts inside a calendar or a menu)."""
        self.app.clearCache()
        items = [c for c in self.client if c is not None]
        items += [n for n in walk(self.menu) if n.getRoleName() == "menu item"]
        return items

    def find(self, name, role=None):
        return next((e for e in self.elements() if e.name == name and (role is None or e.getRoleName() == role)), None)

    def state(self, name, state):
        element = self.find(name)
        return element is not None and element.getState().contains(state)

    def text(self, name):
        element = self.find(name)
        if element is None:
            return None
        text = element.queryText()
        return text.getText(0, text.characterCount)

    def focused(self):
        return next((e.name for e in self.elements() if e.getState().contains(pyatspi.STATE_FOCUSED)), None)

    def score_names(self):
        names = [e.name for e in self.elements() if e.getRoleName() == "label"]
        return [next((n for n in names if n.startswith(caption + " ")), None) for caption in CAPTIONS]


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def find_app(pid):
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.clearCache()  # its children are cached; an application may have come since
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:
                pass  # an application that went away while we looked
        time.sleep(0.1)
    return None


def main():
    binary = sys.argv[1]
    env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    xdotool("mousemove", "0", "0")  # the pointer stays off the window: hovering opens and closes calendars
    with tempfile.TemporaryFile() as log:
        program = subprocess.Popen([binary], env=env, stdout=log, stderr=log)
        try:
            return run(program, log)
        finally:
            program.kill()
            program.wait()


def run(program, log):
    app = find_app(program.pid)
    check("the program is on the AT-SPI desktop", app is not None)
    if app is None:
        return finish_with_log(log)
    window = Window(app)

    # --- Names before a forecast ---------------------------------------------
    unnamed = [e.getRoleName() for e in window.elements() if not e.name.strip()]
    check("every element of the window has a name", not unnamed, f"unnamed: {unnamed}")
    for role, name in NAMED:
        check(f"{role} '{name}'", window.find(name, role) is not None)
    before = window.score_names()
    expected = DESIGN.score_names()
    check(f"score labels read '<caption> {DESIGN.unset_score}'", before == expected,
          f"got {[n for n, e in zip(before, expected) if n != e]}")
    # Parts of the calendars and menus that a screen reader reaches only by
    # exploring; they come from Qt and are reported, not checked.
    silent = sorted({f"{n.getRoleName()} in '{e.name}'" for e in window.elements()
                     for n in list(walk(e))[1:] if not n.name.strip() and n.getRoleName() in ("push button", "spin button")})
    for part in silent:
        print(f"note: unnamed {part}")

    # --- A whole forecast with the keyboard -----------------------------------
    xids = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(program.pid)],
                          capture_output=True, text=True, timeout=20).stdout.split()
    xdotool("windowfocus", "--sync", xids[0])
    check("the button has the focus when the window becomes active",
          wait_for(lambda: window.focused() == BUTTON, 5), f"focus on {window.focused()!r}")

    date = re.compile(r"^\d{1,2}\.\d{1,2}\.\d{2,4}$|^\d{1,2}/\d{1,2}/\d{2,4}$")
    month = re.compile(r"^\w+ - \d{4}$")
    steps = [
        # keys, what must follow, description
        (["Tab"], lambda: window.focused() == BIRTH and window.state(BIRTH_CALENDAR, pyatspi.STATE_SHOWING),
         "Tab reaches the birth-date field and opens its calendar"),
        (["Left", "Down", "Return"], lambda: date.match(window.text(BIRTH) or ""),
         "arrows and Return put a date into the birth-date field"),
        (["Tab"], lambda: window.focused() == NAME and not window.state(BIRTH_CALENDAR, pyatspi.STATE_SHOWING),
         "Tab moves on to the first-name field and closes the calendar"),
        ("Anna", lambda: window.text(NAME) == "Anna", "the first name is typed"),
        (["Tab"], lambda: window.focused() == MONTH and window.state(MONTH_CALENDAR, pyatspi.STATE_SHOWING),
         "Tab reaches the month field and opens its calendar"),
        (["Page_Down", "space"], lambda: month.match(window.text(MONTH) or ""),
         "Page_Down and space put the next month into the month field"),
        (["Tab"], lambda: window.focused() == BUTTON, "Tab reaches the button"),
        (["space"], lambda: window.state(CLOCK, pyatspi.STATE_SHOWING),
         "space on the button starts the reveal: the clock shows"),
    ]
    for keys, done, what in steps:
        if isinstance(keys, str):
            xdotool("type", "--delay", "40", keys)
        else:
            xdotool("key", "--delay", "60", *keys)
        check(what, wait_for(done, 5),
              f"focus on {window.focused()!r}, fields {[window.text(f) for f in (BIRTH, NAME, MONTH)]}")

    # --- Names after the reveal (ten seconds) ---------------------------------
    pattern = [re.compile(re.escape(caption) + r" [0-8]$") for caption in CAPTIONS]
    revealed = lambda: all(n is not None and p.match(n) for n, p in zip(window.score_names(), pattern))
    wait_for(revealed, 20)
    after = window.score_names()
    check("after the reveal every score label reads '<caption> <digit 0-8>'", revealed(),
          f"got {[n for n, p in zip(after, pattern) if n is None or not p.match(n)]}")
    print("scores: " + ", ".join(after))

    return finish_with_log(log)


def finish_with_log(log):
    """The program's own output is shown when a check failed."""
    if failed:
        log.seek(0)
        print(log.read().decode(errors="replace"), end="")
    return finish()


if __name__ == "__main__":
    sys.exit(main())
