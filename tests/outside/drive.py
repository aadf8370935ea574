#!/usr/bin/python3
"""Drives the real Selvora window from outside, as a person does, and checks
what it shows: the forecast scenario written once over one small adapter per
input path.

  X11     xdotool on the X display the Qt program runs on; the screen read
          back by ImageMagick's import
  Weston  the compositor's own seat (the selvora-input module,
          tests/wayland/input_module.c, on descriptors 3 and 4); the output
          read back through the module's screenshots
  Wine    xdotool on the X display Wine draws on; the window's texts read by
          our helper tests/outside/read_window.cpp (xdotool cannot read the
          texts of Win32 controls)

An adapter moves, clicks and types at design positions (design.py, client
coordinates at 96 dpi) and answers look(AREA): a value that changes when what
the area shows changes (pixels where only pixels are seen, the element's
state where Wine lets it be read). It does not start servers or the program:
the leg's script does, and says where they are.

Every wait is for a condition, bounded in time; the program takes pointer and
key events in the order they came, so a step that needs an earlier step's
effect waits until that effect is seen, never for a fixed while.

  drive.py x11 forecast NAME --hive FILE [--scale S] [--shots DIR]
  drive.py x11 window | await-painted | fill NAME | person NAME | open-month | close-month FILE [--scale S]
  drive.py x11 click SPOT | move POINT | grab AREA FILE | screen-area AREA
  drive.py x11 pick next_month|previous_month AREA FILE  (prints the ms to the sight, and of one look)
  drive.py x11 await AREA same|changed FILE [--seconds N]  (prints the ms it took)
  drive.py wine forecast NAME --exe selvora.exe --reader READER --result FILE
  drive.py wine recalled NAME DIGITS --exe selvora.exe --reader READER

Each check prints "ok: ..." or "FAIL: ..."; the last line is
"NAME: N passed, N failed"; the exit status is 1 when any check failed.
"""

import argparse
import os
import re
import select
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from design import Design  # noqa: E402

DESIGN = Design()


# --- Checks and waits ------------------------------------------------------------------
class Checks:
    """ok/FAIL lines and their counts; a failed check never stops the ones after it."""

    def __init__(self, name):
        self.name, self.passed, self.failed = name, 0, 0

    def __call__(self, what, ok):
        ok = bool(ok)
        if ok:
            self.passed += 1
        else:
            self.failed += 1
        print(("ok: " if ok else "FAIL: ") + what, flush=True)
        return ok

    def finish(self):
        print(f"{self.name}: {self.passed} passed, {self.failed} failed", flush=True)
        return 0 if self.failed == 0 else 1


def wait_until(condition, seconds=15.0, pause=0.05):
    """condition() again and again until it is true or the time is up (a
    generous bound: it costs time only when the program fails)."""
    end = time.monotonic() + seconds
    while True:
        if condition():
            return True
        if time.monotonic() >= end:
            return False
        time.sleep(pause)


def run(*argv, **kw):
    return subprocess.run(argv, capture_output=True, **kw)


# --- The stores ------------------------------------------------------------------------
class HiveStore:
    """The forecasts in the Linux program's hive, read-only (a check never
    rolls back a journal the program should)."""

    def __init__(self, hive):
        self.hive = hive

    def records(self):
        if not os.path.exists(self.hive):
            return {}
        r = run("sqlite3", "-readonly", self.hive, "SELECT name || '=' || text FROM forecast", text=True)
        return dict(line.split("=", 1) for line in r.stdout.splitlines() if "=" in line)

    def checks(self, check):
        pass


class RegistryStore:
    """The forecasts under Wine: HKLM\\SOFTWARE\\DERIVIDIDE in the registry's
    32-bit view, where the program keeps its key; the 64-bit view must stay
    as it was."""

    KEY = "HKLM\\SOFTWARE\\DERIVIDIDE"

    def __init__(self, wine):
        self.wine = wine

    def records(self, view="/reg:32"):
        r = run(self.wine, "reg", "query", self.KEY, view)
        # reg writes the console's OEM code page (850 and 437 agree on the umlauts).
        out = r.stdout.decode("cp850", "replace").replace("\r", "")
        found = {}
        for line in out.splitlines():
            m = re.match(r"^    (.*?)    REG_SZ    (.*)$", line)
            if m:
                found[m.group(1)] = m.group(2)
        return found

    def checks(self, check):
        other = self.records("/reg:64")
        check(f"the 64-bit view's {self.KEY} holds no forecast ({other})", not other)


# --- The adapters ----------------------------------------------------------------------
class Adapter:
    """What every adapter answers; where it cannot read texts (only pixels),
    text() and enabled() say None and readable is False."""

    toolkit = "qt"
    readable = False

    def text(self, element):
        return None

    def enabled(self, element):
        return None

    def windows(self):
        return None

    def fresh(self):
        """The adapter after a new look at the window (where looks are snapshots)."""
        return self

    def calendar_click(self, calendar, spot):
        x, y, w, _ = DESIGN.rect(calendar)
        dx, dy = DESIGN.spot(self.toolkit, spot)
        self.click(x + (w + dx if dx < 0 else dx), y + dy)


class Xdotool(Adapter):
    """Pointer and keys through xdotool at screen(x, y); xdotool returns once
    the X server has the pointer there."""

    def move(self, x, y):
        run("xdotool", "mousemove", "--sync", *map(str, self.screen(x, y)))

    def click(self, x, y):
        self.move(x, y)
        run("xdotool", "click", "1")

    def type(self, text):
        run("xdotool", "type", "--delay", "40", text)


# --- X11 (the Qt program through xdotool) ----------------------------------------------
class X11(Xdotool):

    def __init__(self, scale_pct=100):
        self.scale_pct = scale_pct
        self.window = self._find_window()
        out = run("xdotool", "getwindowgeometry", "--shell", self.window, text=True).stdout
        g = dict(line.split("=", 1) for line in out.split())
        self.wx, self.wy, self.ww, self.wh = (int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        # The client area is the bottom 658 units of the window, below the menu bar.
        self.ox, self.oy = self.wx, self.wy + self.wh - self.px(DESIGN.client[1])

    @staticmethod
    def _find_window():
        found = []

        def visible():
            r = run("xdotool", "search", "--onlyvisible", "--class", "selvora", text=True)
            found[:] = r.stdout.split()
            return bool(found)

        if not wait_until(visible, 20):
            raise SystemExit("drive.py: no visible Selvora window")
        return found[0]

    def px(self, units):
        return (units * self.scale_pct + 50) // 100

    def screen(self, x, y):
        return self.ox + self.px(x), self.oy + self.px(y)

    def screen_area(self, area):
        x, y, w, h = DESIGN.area(area)
        return (*self.screen(x, y), self.px(w), self.px(h))

    def look(self, area):
        sx, sy, w, h = self.screen_area(area)
        r = run("import", "-window", "root", "-crop", f"{w}x{h}+{sx}+{sy}", "+repage", "-depth", "8", "ppm:-")
        return r.stdout if r.returncode == 0 else None

    def windows(self):
        r = run("xdotool", "search", "--onlyvisible", "--class", "selvora", text=True)
        return len(r.stdout.split())

    def shot(self, path):
        run("import", "-window", "root", "-crop", f"{self.px(DESIGN.client[0])}x{self.wh}+{self.wx}+{self.wy}", path)


# --- Weston (the Qt program on Wayland, through the compositor's seat) ---------------
class Weston(Adapter):
    """The selvora-input module's FIFOs on descriptors 3 (commands) and 4
    (replies), as scripts/lib/weston.sh opens them. Positions on the output
    are logical pixels; shots are in the output's own pixels (scale x)."""

    APP_ID = "io.github.selvora.Selvora"

    def __init__(self, scale, shots):
        self.scale, self.shots = scale, shots
        self.pending = b""
        self.pointer = (0, 0)
        self.window = None
        os.makedirs(shots, exist_ok=True)

    def _send(self, lines):
        os.write(3, "".join(line + "\n" for line in lines).encode())

    def _reply(self, seconds=5.0):
        end = time.monotonic() + seconds
        while b"\n" not in self.pending:
            left = end - time.monotonic()
            if left <= 0 or not select.select([4], [], [], left)[0]:
                raise TimeoutError("no reply from the compositor's input module")
            self.pending += os.read(4, 65536)
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode()

    def cmd(self, *words):
        self._send([" ".join(map(str, words))])
        return self._reply()

    def listing(self):
        self._send(["list"])
        lines = []
        while (line := self._reply()) != "end":
            lines.append(line)
        return lines

    def find_window(self):
        """The main window as the compositor has it: place and size in logical
        pixels, Qt's own decoration included, and its buffer scale."""
        for line in self.listing():
            if f" app_id={self.APP_ID} " in line:
                f = line.split()
                x, y, w, h = map(int, f[1:5])
                margin = (w - DESIGN.client[0]) // 2
                if not 0 <= margin <= 16:
                    return None
                self.window = dict(x=x, y=y, w=w, h=h, margin=margin, buffer_scale=f[5].split("=")[1],
                                   title=line.split(" title=", 1)[-1])
                return self.window
        return None

    def popups(self):
        return [line for line in self.listing() if " app_id= " in line]

    def output(self, x, y):
        """Client coordinates to the output's logical ones: the client area sits
        at the bottom of the surface, inside a frame as wide there as at the sides."""
        w = self.window
        return (w["x"] + w["margin"] + x, w["y"] + w["h"] - w["margin"] - DESIGN.client[1] + y)

    def jump(self, x, y):
        """The pointer there at once (as a tablet pen), crossing nothing."""
        self.cmd("move", *self.output(x, y))
        self.pointer = (x, y)

    def move(self, x, y):
        """The pointer there in steps of at most 8 pixels, as a mouse glides, so
        it crosses whatever lies on the way; all steps sent at once."""
        px, py = self.pointer
        dx, dy = x - px, y - py
        steps = max(abs(dx), abs(dy)) // 8 + 1
        self._send([f"move {' '.join(map(str, self.output(px + dx * i // steps, py + dy * i // steps)))}"
                    for i in range(1, steps + 1)])
        for _ in range(steps):
            self._reply()
        self.pointer = (x, y)

    def press(self):
        self.cmd("down")
        self.cmd("up")

    def click(self, x, y):
        self.move(x, y)
        self.press()

    def type(self, text):
        self.cmd("type", text)

    def grab(self, rect, name):
        """A client rectangle as the output last drew it: (width, height, pixels)."""
        x, y, w, h = rect
        ox, oy = self.output(x, y)
        s = self.scale
        path = os.path.join(os.path.abspath(self.shots), name + ".ppm")
        if self.cmd("shot", ox * s, oy * s, w * s, h * s, path) != "ok":
            return None
        return read_ppm(path)

    def look(self, area):
        got = self.grab(DESIGN.area(area), area + ".now")
        return got[2] if got else None

    def snapshot(self, name):
        s = self.scale
        self.cmd("shot", 0, 0, 1024 * s, 768 * s, os.path.join(os.path.abspath(self.shots), name + ".ppm"))

    def windows(self):
        return sum(1 for line in self.listing() if line.startswith("window "))


def read_ppm(path):
    """A binary PPM (8 bits a channel): width, height and the pixel bytes."""
    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    return int(parts[1]), int(parts[2]), parts[4] if len(parts) > 4 else b""


def differing(a, b):
    """How many pixels differ between two grabs of the same area."""
    if a is None or b is None or len(a) != len(b):
        return None
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])


# --- Wine (the Win32 program through xdotool and our window reader) -----------------
class Wine(Xdotool):
    toolkit = "win32"
    readable = True
    # What look() reads for each area: the element it is about.
    ELEMENT = {"cal1": "MonthCalendar1", "cal1_top": "MonthCalendar1", "cal2": "MonthCalendar2",
               "cal2_top": "MonthCalendar2", "edit1": "Edit1", "edit2": "Edit2", "edit3": "Edit3",
               "button": "BitBtn1", "clock": "Image7"}

    def __init__(self, wine, reader, exe):
        # The reader stays for the whole run: a Wine process start costs
        # seconds on a busy machine, a look then costs milliseconds.
        self.reader = subprocess.Popen([wine, reader, "--serve", exe], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.snap, self.dpi, self.answer = None, 96, "not asked yet"

    def close(self):
        if self.reader.poll() is None:
            self.reader.stdin.close()
            try:
                self.reader.wait(10)
            except subprocess.TimeoutExpired:
                self.reader.kill()
                self.reader.wait()

    def read(self, seconds=20.0):
        """A new snapshot of the window; None when it is not there. What the
        reader last answered is kept in `answer`, for a failure's message."""
        if self.reader.poll() is not None:
            self.answer = f"the reader has ended (status {self.reader.returncode})"
            return None
        self.reader.stdin.write(b"\n")
        self.reader.stdin.flush()
        lines, fd, buf, end = [], self.reader.stdout.fileno(), b"", time.monotonic() + seconds
        while True:
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                line = line.decode("utf-8", "replace").rstrip("\r")
                if line == "end":
                    snap = self._parse(lines)
                    self.answer = "a window" if snap else "no such window"
                    return snap
                lines.append(line)
            left = end - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                self.answer = f"no answer within {seconds:g} s"
                return None
            chunk = os.read(fd, 65536)
            if not chunk:
                self.answer = "the reader closed its output"
                return None
            buf += chunk

    def _parse(self, lines):
        snap = {"children": []}
        for line in lines:
            f = line.split("\t")
            if f[0] == "window":
                snap["cw"], snap["ch"], snap["dpi"], snap["ox"], snap["oy"] = map(int, f[1:6])
            elif f[0] == "process":
                snap["process"] = unescape(f[1])
            elif f[0] == "child":
                snap["children"].append(dict(cls=f[1], rect=tuple(map(int, f[2:6])), visible=f[6] == "1",
                                             enabled=f[7] == "1", text=unescape(f[8] if len(f) > 8 else "")))
        self.snap = snap if "cw" in snap else None
        if self.snap:
            self.dpi = snap["dpi"]
        return self.snap

    def wait_window(self, seconds):
        return wait_until(lambda: self.read() is not None, seconds, 0.2)

    def px(self, units):
        return (units * self.dpi + 48) // 96

    def child_at(self, x, y):
        """The snapshot's child whose top left corner is at design x, y (within 2 pixels)."""
        if not self.snap:
            return None
        px, py = self.px(x), self.px(y)
        for c in self.snap["children"]:
            if (c["rect"][0] - px) ** 2 <= 4 and (c["rect"][1] - py) ** 2 <= 4:
                return c
        return None

    def child(self, element):
        if element in DESIGN.elements:
            e = DESIGN.elements[element]
            return self.child_at(*(e.get("rect") or e["at"])[:2])
        return None

    def fresh(self):
        self.read()
        return self

    def text(self, element):
        c = self.child(element)
        return c["text"] if c else None

    def enabled(self, element):
        c = self.child(element)
        return c["enabled"] if c else None

    def visible(self, element):
        c = self.child(element)
        return bool(c and c["visible"])

    def score_texts(self):
        return tuple((self.child_at(x, y) or {}).get("text") for _, x, y in DESIGN.scores)

    def digits(self):
        s = "".join(t or "" for t in self.score_texts())
        return s if re.fullmatch(r"[0-8]{18}", s) else None

    def look(self, area):
        if not self.read():
            return None
        if area == "scores":
            return self.score_texts()
        element = self.ELEMENT[area]
        c = self.child(element)
        if c is None:
            return None
        if element.startswith("MonthCalendar") or element.startswith("Image"):
            return c["visible"]
        if element == "BitBtn1":
            return c["enabled"]
        return c["text"]

    def screen(self, x, y):
        return self.snap["ox"] + self.px(x), self.snap["oy"] + self.px(y)

    def move(self, x, y):
        if self.snap or self.read():
            super().move(x, y)

    def calendar_click(self, calendar, spot):
        """The calendar may be larger than its design size (its layout follows the font)."""
        self.read()
        c = self.child(calendar)
        if c is None:
            return
        left, top, width, _ = c["rect"]
        dx, dy = DESIGN.spot(self.toolkit, spot)
        x = width - self.px(-dx) if dx < 0 else self.px(dx)
        run("xdotool", "mousemove", "--sync", str(self.snap["ox"] + left + x), str(self.snap["oy"] + top + self.px(dy)))
        run("xdotool", "click", "1")

    def shot(self, path, exe):
        """The program's X window (menu bar and client area; bare Xvfb has no
        window manager to draw a frame) as a PNG."""
        if not self.read():
            return
        found = run("xdotool", "search", "--onlyvisible", "--class", exe, text=True).stdout.split()
        if not found:
            return
        g = dict(line.split("=", 1) for line in run("xdotool", "getwindowgeometry", "--shell", found[0],
                                                      text=True).stdout.split())
        x, top = self.snap["ox"], self.snap["oy"] - (int(g["HEIGHT"]) - self.snap["ch"])
        run("import", "-window", "root", "-crop",
            f"{self.snap['cw']}x{self.snap['oy'] + self.snap['ch'] - top}+{x}+{top}", "+repage", path)


def unescape(s):
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "r": "\r", "n": "\n"}.get(m.group(1), m.group(1)), s)


# --- The scenario ----------------------------------------------------------------------
def placeholders(ui):
    """True when every score shows the placeholder, where the adapter can read texts."""
    return ui.score_texts() == (DESIGN.placeholder,) * len(DESIGN.scores) if ui.readable else True


class Forecast:
    """What one forecast left: the month label, the digits the window showed
    (where readable) and the scores' look once shown."""

    def __init__(self):
        self.label, self.digits, self.shown = None, None, None


IDLE_AREAS = ("cal1_top", "cal2_top", "edit1", "edit2", "edit3", "scores", "clock")


def fill_in(ui, check, name):
    """The birth date and name (fill_in_person), then the month: hover the
    month field, click its next-month arrow, move out over the bare window.
    Returns the idle looks and the month label."""
    idle = fill_in_person(ui, check, name)
    label = DESIGN.month_label(1)
    ui.move(*DESIGN.point("edit3"))
    check("hovering the month field opens the forecast calendar", wait_until(lambda: ui.look("cal2_top") != idle["cal2_top"]))
    ui.move(*DESIGN.point("into_cal2"))
    ui.calendar_click("MonthCalendar2", "next_month")
    ui.move(*DESIGN.point("bare"))
    picked = wait_until(lambda: ui.look("cal2_top") == idle["cal2_top"] and
                        (ui.look("edit3") == label if ui.readable else ui.look("edit3") != idle["edit3"]))
    check(f"the next month picked: Edit3 shows '{ui.text('Edit3')}', expected '{label}', and the calendar closes"
          if ui.readable else "the month pick writes the month label into Edit3, and the calendar closes", picked)
    return idle, label


def fill_in_person(ui, check, name):
    """Hover the birth-date field (its calendar opens), click a day of its third
    week, cross the bare window (it closes), type the name. Returns the idle
    looks, taken first, with every calendar closed."""
    ui.move(*DESIGN.point("bare"))
    idle = {a: ui.look(a) for a in IDLE_AREAS}
    ui.move(*DESIGN.point("edit1"))
    check("hovering the birth-date field opens its calendar", wait_until(lambda: ui.look("cal1_top") != idle["cal1_top"]))
    if ui.readable:
        c = ui.fresh().child("MonthCalendar1")
        _, _, w, h = c["rect"] if c else (0, 0, 0, 0)
        dw, dh = DESIGN.rect("MonthCalendar1")[2:]
        check(f"the month calendar is not cut off: at least {dw} x {dh} design units (is {w} x {h} px)",
              w >= ui.px(dw) and h >= ui.px(dh))
    ui.move(*DESIGN.point("into_cal1"))
    ui.calendar_click("MonthCalendar1", "third_week_day")
    shown = wait_until(lambda: ui.look("edit1") != idle["edit1"])
    date = ui.fresh().text("Edit1") if ui.readable else ""
    check(f"a day clicked in the calendar writes the birth date into Edit1 ('{date}')" if ui.readable else
          "a day clicked in the calendar writes the birth date into Edit1",
          shown and (not ui.readable or re.fullmatch(r"[0-9]{1,4}[./-][0-9]{1,2}[./-][0-9]{1,4}", date or "")))
    ui.move(*DESIGN.point("beside_edit1"))
    check("crossing the bare window closes the calendar", wait_until(lambda: ui.look("cal1_top") == idle["cal1_top"]))
    ui.click(*DESIGN.point("edit2"))
    ui.type(name)
    shown = wait_until(lambda: ui.look("edit2") == name if ui.readable else ui.look("edit2") != idle["edit2"])
    check(f"the first name typed reaches Edit2 ('{ui.text('Edit2')}')" if ui.readable else
          "the first name typed reaches Edit2", shown)
    return idle


def forecast(ui, store, check, name):
    """A whole forecast: fill in, calculate, wait for the digits, check the
    store against the window, then pick this month (placeholders) and the
    forecast's month again (the same digits)."""
    result = Forecast()
    idle, result.label = fill_in(ui, check, name)
    check("before the reveal every score shows the placeholder",
          wait_until(lambda: ui.look("scores") == idle["scores"]) and placeholders(ui.fresh()))
    ui.click(*DESIGN.point("calculate"))
    clicked = time.monotonic()
    if ui.readable:
        check("the calculate button is disabled while the clock runs",
              wait_until(lambda: ui.fresh().enabled("BitBtn1") is False and ui.digits() is None))
    # The reveal: ten one-second ticks, then the scores land and the forecast is
    # saved. The clock is looked at all along.
    faces, found = set(), {}

    def saved():
        face = ui.look("clock")
        if face is not None and face != idle["clock"]:
            faces.add(face)
        found["record"] = store.records().get(name + result.label)
        return bool(found["record"]) and (not ui.readable or ui.fresh().digits() is not None)

    wait_until(saved, 25 - (time.monotonic() - clicked), pause=0.1)
    record = found["record"]
    revealed_ms = int((time.monotonic() - clicked) * 1000)
    print(f"stored: {store.records()}")
    print(f"time: forecast saved {revealed_ms} ms after the click")
    check(f"the forecast is stored as 18 digits under '{name}{result.label}' ({record})",
          record is not None and re.fullmatch(r"[0-8]{18}", record))
    check(f"the digits came only after the ten one-second ticks ({revealed_ms} ms)", record and revealed_ms >= 9000)
    if not ui.readable:
        check(f"the clock showed both faces during the reveal ({len(faces)} distinct)", len(faces) >= 2)
        check("the clock is hidden again after the reveal",
              wait_until(lambda: ui.look("clock") == idle["clock"]))
    result.shown = None
    shown = wait_until(lambda: ui.look("scores") != idle["scores"])
    result.shown = ui.look("scores") if shown else None
    windows = ui.windows()
    if ui.readable:
        result.digits = ui.fresh().digits()
        check(f"after the reveal the window shows the eighteen digits stored ('{result.digits}')",
              result.digits is not None and result.digits == record)
    else:
        check(f"the scores replaced the placeholders on screen (windows shown: {windows})", shown and windows == 1)
    store.checks(check)
    pick_again(ui, check, idle, result)
    count = len(store.records())
    check(f"exactly one forecast stored (found {count})", count == 1)
    return result


def pick_again(ui, check, idle, result):
    """This month picked: placeholders, button enabled; the forecast's month
    again: the same scores, the button disabled."""
    ui.move(*DESIGN.point("edit3"))
    opened = wait_until(lambda: ui.look("cal2_top") != idle["cal2_top"])
    ui.move(*DESIGN.point("into_cal2"))
    ui.calendar_click("MonthCalendar2", "previous_month")
    this = DESIGN.month_label(0)
    same = wait_until(lambda: ui.look("scores") == idle["scores"] and
                      (not ui.readable or ui.text("Edit3") == this))
    check(f"this month picked again shows the placeholders ('{ui.text('Edit3')}', button enabled)" if ui.readable
          else "this month picked again shows the placeholders",
          opened and same and placeholders(ui) and ui.enabled("BitBtn1") is not False)
    ui.calendar_click("MonthCalendar2", "next_month")
    again = wait_until(lambda: result.shown is not None and ui.look("scores") == result.shown and
                       (not ui.readable or ui.text("Edit3") == result.label))
    check(f"the forecast's month again: '{ui.text('Edit3')}' shows the same digits" if ui.readable
          else "the second pick of the month shows the same digits, pixel for pixel", again)
    if ui.readable:
        check("the recalled forecast leaves the calculate button disabled", ui.enabled("BitBtn1") is False)
    ui.move(*DESIGN.point("bare"))
    wait_until(lambda: ui.look("cal2_top") == idle["cal2_top"])


def recalled(ui, check, name, digits):
    """A later run: the same name and month bring back the stored digits at once,
    the calculate button disabled."""
    fill_in(ui, check, name)
    wait_until(lambda: ui.fresh().digits() is not None)
    check(f"a new run recalls the stored forecast for the same name and month ('{ui.digits()}', expected '{digits}')",
          ui.digits() == digits)
    check("the recalled forecast leaves the calculate button disabled", ui.enabled("BitBtn1") is False)


# --- Command line ---------------------------------------------------------------------
def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("path", choices=["x11", "wine"])
    p.add_argument("action")
    p.add_argument("args", nargs="*")
    p.add_argument("--scale", default="1", help="Qt's scale factor (x11)")
    p.add_argument("--hive", help="the program's hive (x11)")
    p.add_argument("--shots", help="a folder for screenshots")
    p.add_argument("--seconds", type=float, default=15)
    p.add_argument("--wine", default=os.environ.get("WINE64", "wine64"))
    p.add_argument("--exe", default="selvora.exe")
    p.add_argument("--reader", help="the built read_window.exe (wine)")
    p.add_argument("--dpi", type=int, default=96, help="the dots per inch the program was started with (wine)")
    p.add_argument("--window-seconds", type=float, default=30, help="how long to wait for the window (wine)")
    p.add_argument("--process", help="the executable the window must belong to (wine)")
    p.add_argument("--result", help="a file for what the forecast left: LABEL and DIGITS lines (wine)")
    p.add_argument("--shot", help="a PNG of the window at the end (wine)")
    p.add_argument("--name", default="outside")
    a = p.parse_args()
    check = Checks(a.name)
    if a.path == "x11":
        ui = X11(round(float(a.scale) * 100))
        return x11_action(ui, a, check)
    ui = Wine(a.wine, a.reader, a.exe)
    try:
        return wine_action(ui, a, check)
    except Exception as e:  # a fault of the driver or a window gone: a failure, said as such
        check(f"the {a.action} through Wine ran to its end ({type(e).__name__}: {e})", False)
        return check.finish()
    finally:
        ui.close()


def x11_action(ui, a, check):
    act, args = a.action, a.args
    if act == "forecast":
        if a.shots:
            os.makedirs(a.shots, exist_ok=True)
            ui.shot(os.path.join(a.shots, "idle.png"))
        forecast(ui, HiveStore(a.hive), check, args[0])
        if a.shots:
            ui.shot(os.path.join(a.shots, "window.png"))
        return check.finish()
    if act == "window":
        # The constructor found it.
        return 0
    if act == "await-painted":
        # The window has drawn its first frame: its light face at a spot of bare background.
        return 0 if wait_until(lambda: painted(ui), 20) else 1
    if act == "fill":
        fill_in(ui, check, args[0])
        return 0 if check.failed == 0 else 1
    if act == "person":
        # The first steps alone, birth date and name; the month calendar closed.
        fill_in_person(ui, check, args[0])
        return 0 if check.failed == 0 else 1
    if act == "open-month":
        idle = ui.look("cal2_top")
        ui.move(*DESIGN.point("edit3"))
        ok = wait_until(lambda: ui.look("cal2_top") != idle, a.seconds)
        ui.move(*DESIGN.point("into_cal2"))
        return 0 if ok else 1
    if act == "close-month":
        # Out over bare background; true once the calendar's band shows what it showed before (FILE).
        ui.move(*DESIGN.point("bare"))
        ref = open(args[0], "rb").read()
        return 0 if wait_until(lambda: ui.look("cal2_top") == ref, a.seconds) else 1
    if act == "click":
        spot = args[0]
        if spot in ("next_month", "previous_month"):
            ui.calendar_click("MonthCalendar2", spot)
        else:
            ui.click(*DESIGN.point(spot))
        return 0
    if act == "move":
        ui.move(*DESIGN.point(args[0]))
        return 0
    if act == "grab":
        data = ui.look(args[0])
        if data is None:
            return 1
        with open(args[1], "wb") as f:
            f.write(data)
        return 0
    if act == "await":
        area, want, ref = args
        ref = open(ref, "rb").read()
        start = time.monotonic()
        ok = wait_until(lambda: (ui.look(area) == ref) == (want == "same"), a.seconds)
        print(int((time.monotonic() - start) * 1000))
        return 0 if ok else 1
    if act == "pick":
        # Clicks a month arrow of the open forecast calendar and waits until
        # AREA shows FILE; prints the ms from the click and what one look costs.
        spot, area, ref = args
        ref = open(ref, "rb").read()
        ui.calendar_click("MonthCalendar2", spot)
        start = time.monotonic()
        ok = wait_until(lambda: ui.look(area) == ref, a.seconds, 0.01)
        picked = time.monotonic() - start
        start = time.monotonic()
        ui.look(area)
        print(int(picked * 1000), int((time.monotonic() - start) * 1000))
        return 0 if ok else 1
    if act == "screen-area":
        print(*ui.screen_area(args[0]))
        return 0
    raise SystemExit(f"drive.py: no x11 action {act}")


def painted(ui):
    sx, sy = ui.screen(*DESIGN.point("bare"))
    r = run("import", "-window", "root", "-crop", f"1x1+{sx}+{sy}", "-depth", "8", "-format",
            "%[fx:int(255*min(r,min(g,b)))]", "info:", text=True)
    return r.returncode == 0 and r.stdout.strip().isdigit() and int(r.stdout) > 200


def wine_action(ui, a, check):
    store = RegistryStore(a.wine)
    started = time.monotonic()
    shown = ui.wait_window(a.window_seconds)
    waited = time.monotonic() - started
    if not check(f"the window appears ({a.exe}; after {waited:.1f} s, the window reader's last answer: {ui.answer})",
                 shown):
        return check.finish()
    if a.process:
        process = ui.snap.get("process", "")
        check(f"the window belongs to the installed program ({process})", process.lower() == a.process.lower())
    width, height = DESIGN.client
    scaled = lambda: ui.fresh().snap and ui.snap["dpi"] == a.dpi and (  # noqa: E731
        (ui.snap["cw"], ui.snap["ch"]) == (ui.px(width), ui.px(height)))
    ok = wait_until(scaled)
    snap = ui.snap or {}
    check(f"the program is told {a.dpi} dpi (told {snap.get('dpi')}) and its client area is {width} x {height} "
          f"scaled to it ({snap.get('cw')} x {snap.get('ch')})", ok)
    if a.action == "forecast":
        result = forecast(ui, store, check, a.args[0])
        if a.result:
            with open(a.result, "w", encoding="utf-8") as f:
                f.write(f"LABEL={result.label}\nDIGITS={result.digits or ''}\n")
    elif a.action == "recalled":
        recalled(ui, check, a.args[0], a.args[1])
    else:
        raise SystemExit(f"drive.py: no wine action {a.action}")
    if a.shot:
        ui.shot(a.shot, a.exe)
    return check.finish()


if __name__ == "__main__":
    sys.exit(main())
