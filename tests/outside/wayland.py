#!/usr/bin/python3
"""The Selvora program on a running Weston, driven through the compositor's
seat (drive.py's Weston adapter): start and first frame, the hover calendars,
a whole forecast (drive.py's scenario) and the compositor's close request
(part window); a start ended from the menu (part menu); start, first frame,
one calendar and an end (part short, the run at another scale).

  wayland.py BINARY --part window|menu|short --scale N --hive FILE --shots DIR --log FILE

Needs the compositor that scripts/lib/weston.sh starts: its module's FIFOs
on descriptors 3 and 4, WAYLAND_DISPLAY and XDG_RUNTIME_DIR exported.
Prints ok/FAIL per check and "wayland: N passed, N failed" (scale 1) or
"wayland at scale N: ..." last; exits 1 when any check failed.
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drive import DESIGN, Checks, HiveStore, Weston, differing, forecast, wait_until  # noqa: E402

# The window colour of Qt's Fusion style, the style Qt uses on Wayland without
# a desktop's theme: the form's face where nothing lies on it.
WINDOW_FACE = bytes.fromhex("efefef")
DESKTOP = bytes.fromhex("204a87")  # scripts/lib/weston.sh's desktop colour
OUTPUT = (1024, 768)


class Program:
    """One run of the program; its output appended to the log."""

    def __init__(self, binary, log):
        self.started, self.log = time.monotonic(), log
        with open(log, "ab") as out:
            self.proc = subprocess.Popen([binary], stdout=out, stderr=subprocess.STDOUT)

    def end(self, seconds=15):
        """Its exit status once it ended, or "still running" (then where each of
        its threads stands goes into its log, for the failure's reader)."""
        try:
            return self.proc.wait(seconds)
        except subprocess.TimeoutExpired:
            self.where()
            return "still running"

    def where(self):
        try:
            stacks = subprocess.run(["gdb", "-batch", "-p", str(self.proc.pid), "-ex", "thread apply all bt"],
                                    capture_output=True, text=True, timeout=60).stdout
        except (OSError, subprocess.TimeoutExpired) as e:
            stacks = f"(no stacks: {e})"
        with open(self.log, "a") as out:
            out.write(f"--- the program's threads, still running after its end was asked for\n{stacks}\n")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def launch(ui, binary, log):
    """Starts the program; true once the shell has mapped its window (on Wayland
    that needs the first frame's buffer committed)."""
    prog = Program(binary, log)
    mapped = wait_until(lambda: ui.find_window() is not None or prog.proc.poll() is not None, 30)
    return prog, mapped and ui.window is not None and prog.proc.poll() is None


def first_frame(ui, check, prefix):
    """Waits until the client area on the output is the window's, not the
    desktop's; checks that, the window's place and the scale it draws at.
    Mapped is not yet drawn: the output shows the window from its next repaint on."""
    w, h = DESIGN.client
    s = ui.scale
    total = w * h * s * s
    desktop = DESKTOP * total
    state = {"painted": None, "pixels": None}

    def painted():
        got = ui.grab(DESIGN.area("client"), "client.now")
        if got:
            state["pixels"] = got[2]
            state["painted"] = differing(desktop, got[2])
        return state["painted"] is not None and state["painted"] > total * 9 // 10

    wait_until(painted, 15, 0.1)
    # The face at a spot of bare background: the style's window colour exactly,
    # not an empty (black or transparent) buffer, nor one darkened by a fade.
    bx, by = DESIGN.point("bare")
    at = ((by * s) * w * s + bx * s) * 3
    face = state["pixels"][at:at + 3] if state["pixels"] else b""
    check(f"{prefix}the first frame is on the compositor's output ({state['painted']} of {total} client pixels "
          f"are the window's; its face is #{face.hex()}, expected #{WINDOW_FACE.hex()})",
          (state["painted"] or 0) > total * 9 // 10 and face == WINDOW_FACE)
    win = ui.window
    check(f"{prefix}the shell placed the whole window on the {OUTPUT[0]} x {OUTPUT[1]} output "
          f"(at {win['x']},{win['y']}, {win['w']}x{win['h']})",
          win["x"] >= 0 and win["y"] >= 0 and win["x"] + win["w"] <= OUTPUT[0] and win["y"] + win["h"] <= OUTPUT[1])
    # The scale the window's buffers are drawn at, as the client told the
    # compositor; Qt may map the window before it has learnt the output's
    # scale: its next frames must have it.
    wait_until(lambda: ui.find_window() is not None and ui.window["buffer_scale"] == str(s), 10)
    check(f"{prefix}the window draws at the output's scale (buffer scale {ui.window['buffer_scale']}, output {s})",
          ui.window["buffer_scale"] == str(s))
    ui.snapshot("first")


def hover_calendars(ui, check):
    """That something stays open is seen after a later event whose effect shows:
    the program takes events in order, so once that effect is on screen it has
    acted on every event before it (a slow program cannot pass by being slow to close)."""
    ui.jump(*DESIGN.point("bare"))
    idle = {a: ui.look(a) for a in ("cal1", "cal2", "button")}
    changed = lambda a: wait_until(lambda: ui.look(a) not in (None, idle[a]), 10, 0.1)  # noqa: E731
    same = lambda a: wait_until(lambda: ui.look(a) == idle[a], 10, 0.1)  # noqa: E731
    ui.move(*DESIGN.point("edit1"))
    check("pointer onto the birth-date field opens its calendar", changed("cal1"))
    ui.move(*DESIGN.point("into_cal1"))      # straight up into the open calendar
    ui.move(*DESIGN.point("above_cal1"))     # on up onto the picture above
    ui.move(*DESIGN.point("edit1"))          # and back down onto the field
    # Between the two fields lies bare background: only a jump gets from one
    # to the other with both calendars open.
    ui.jump(*DESIGN.point("edit3"))
    opened2 = changed("cal2")
    still1 = ui.look("cal1") != idle["cal1"]
    check("a jump from Edit1 onto the month field opens the forecast calendar", opened2)
    check("from the field up into its calendar, onto the picture above and back: it stays open "
          "(seen once the forecast calendar showed)", opened2 and still1)
    ui.snapshot("both-calendars")
    ui.jump(*DESIGN.point("calculate"))      # onto the button, an element: nothing closes
    hovered = changed("button")              # the button shows the pointer over it
    check("a jump onto the button leaves both calendars open (seen once the button showed the pointer)",
          hovered and ui.look("cal1") != idle["cal1"] and ui.look("cal2") != idle["cal2"])
    ui.move(*DESIGN.point("bare"))           # across bare background
    check("crossing bare window background closes both calendars", same("cal1") and same("cal2"))
    ui.move(*DESIGN.point("edit1"))          # onto Edit1 again, then sideways off it
    changed("cal1")
    ui.move(*DESIGN.point("beside_edit1"))
    check("sideways off the field onto bare background: it closes", same("cal1"))


def end_by_menu(ui, check, prog):
    """"Programm" in the menu bar opens a popup surface whose one entry is "Beenden"."""
    ui.jump(*DESIGN.point("bare"))
    ui.move(*DESIGN.point("menu_programm"))
    ui.press()
    popups = []
    wait_until(lambda: bool(popups.extend(ui.popups()) or popups), 10)
    if popups:
        f = popups[0].split()
        px, py, pw, ph = map(int, f[1:5])
        # Down into the middle of the popup, its one entry; click once the entry
        # shows that it is under the pointer.
        ox, oy = ui.output(0, 0)
        rect = (px - ox, py - oy, pw, ph)
        idle = ui.grab(rect, "popup.idle")
        ui.move(px - ox + pw // 2, py - oy + ph // 2)
        wait_until(lambda: ui.grab(rect, "popup.now") != idle, 10, 0.1)
        ui.press()
    status = prog.end()
    check(f"Programm → Beenden (a popup surface) ends the program with status 0 (status {status})",
          bool(popups) and status == 0)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("--scale", type=int, default=1)
    p.add_argument("--hive", required=True)
    p.add_argument("--shots", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--part", choices=["window", "menu", "short"], required=True)
    a = p.parse_args()
    check = Checks(f"wayland, {a.part}, at scale {a.scale}")
    prefix = "" if a.scale == 1 else f"at scale {a.scale} "
    ui = Weston(a.scale, a.shots)
    progs = []
    try:
        prog, mapped = launch(ui, a.binary, a.log)
        progs.append(prog)
        check(f"{prefix}the program starts and the shell maps its window (app id {Weston.APP_ID}, "
              f"a {DESIGN.client[0]}-wide client area)", mapped)
        if not mapped:
            print("--- windows on the compositor", *ui.listing(), sep="\n")
        elif a.part == "menu":
            end_by_menu(ui, check, prog)
        else:
            print(f"time: window mapped {int((time.monotonic() - prog.started) * 1000)} ms after start; shell placed "
                  f"it at {ui.window['x']},{ui.window['y']} ({ui.window['w']}x{ui.window['h']})")
            print(f"title as the compositor has it: '{ui.window['title']}'")
            first_frame(ui, check, prefix)
            if a.part == "short":
                ui.jump(*DESIGN.point("bare"))
                idle = ui.look("cal1")
                ui.move(*DESIGN.point("edit1"))
                opened = wait_until(lambda: ui.look("cal1") not in (None, idle), 10, 0.1)
                ui.move(*DESIGN.point("beside_edit1"))
                closed = wait_until(lambda: ui.look("cal1") == idle, 10, 0.1)
                check(f"{prefix}the birth-date calendar opens on its field and closes on bare background",
                      opened and closed)
            else:
                hover_calendars(ui, check)
                forecast(ui, HiveStore(a.hive), check, "Anna")
                ui.snapshot("forecast")
            # The compositor's own close request (what a shell's close command sends).
            reply = ui.cmd("close", *ui.output(*DESIGN.point("bare")))
            status = prog.end()
            check(f"{prefix}the compositor's close request ends the program with status 0 ({reply}; "
                  f"status {status})", status == 0)
            check(f"{prefix}its window is gone from the compositor", ui.find_window() is None)
    except (TimeoutError, OSError) as e:
        check(f"{prefix}the compositor's input module answers ({e})", False)
    except Exception as e:  # a fault of the driver: a failure, said as such
        check(f"{prefix}the run went to its end ({type(e).__name__}: {e})", False)
    finally:
        for prog in progs:
            prog.kill()
    if check.failed:
        print(f"--- program output ({a.log})")
        with open(a.log, errors="replace") as f:
            sys.stdout.write(f.read())
    return check.finish()


if __name__ == "__main__":
    sys.exit(main())
