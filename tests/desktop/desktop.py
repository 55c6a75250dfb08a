#!/usr/bin/python3
"""Korinta in a real X session: a virtual screen, a window manager and, for the input method,
ibus with the mozc engine, all run as the session's user. Keys and clicks go through the X server
(xdotool); what is stored is read from the program's files; every step waits for its outcome.
Started by run.sh inside namespaces of its own and a session bus of its own.

    desktop.py input-method|title-move <run folder>

input-method: text typed through mozc and still being composed, then a press on the apply button,
its caption, the other box, an empty spot, a quick button, the dialog's title bar or the text itself, held or
quick: yotei.dat and User.dat hold what was typed, once, where it was typed.
title-move: a quick click on the title strip leaves the window where it is; a drag moves it.
"""
import os
import re
import subprocess
import sys
import time

from Xlib import X, display as xdisplay

import xsession  # beside this file (run.sh puts it there)
from xsession import ENV, TIMEOUT, Failure, log, shot, wait_for, xdo

MODE, RUN = sys.argv[1], sys.argv[2]
OUT = xsession.OUT = os.path.join(RUN, "out")
FOLDER = os.path.join(RUN, "korinta")
HOLD = 0.3  # a held press: long enough for the input method's answer to a reset to come

# Client places of the entry dialog, from its stored layout.
TEXT_BOX = (250, 74)           # right of where the composition and its candidates show
TEXT_AREA = (10, 66, 180, 16)  # where the text box shows its first characters
PERSON_BOX = (50, 34)
PERSON_AREA = (10, 26, 90, 16)
APPLY_BUTTON = (208, 114)      # the button beside its caption
APPLY_CAPTION = (230, 114)
EMPTY_SPOT = (150, 110)
QUICK_BUTTON_3 = (249, 34)     # puts quick text 3 into the text box
TITLE_BAR = (150, -10)         # the window manager's, above the client area
# Client places of the main window.
NEW_ENTRY = (35, 36)           # the toolbar's 予定入力
CLOSE = (103, 36)              # the toolbar's close button
TITLE_STRIP = (200, 10)
A_DAY = (135, 177)             # a day of the monthly calendar


procs = {}


def start(name, argv, env=None, cwd=None, **kw):
    log_file = open(os.path.join(OUT, name + ".log"), "w")
    procs[name] = subprocess.Popen(argv, env=env or ENV, cwd=cwd, stdout=log_file,
                                   stderr=subprocess.STDOUT, **kw)
    return procs[name]


# --- the session ------------------------------------------------------------------------------

def x_display():
    try:
        return xdisplay.Display()
    except Exception:  # refused, or not yet listening
        return None


def window_manager_runs(dpy):
    root = dpy.screen().root
    prop = root.get_full_property(dpy.intern_atom("_NET_SUPPORTING_WM_CHECK"), X.AnyPropertyType)
    return prop is not None and len(prop.value) > 0


def session():
    procs["xvfb"] = xsession.start_x_server("1024x768x24")
    dpy = wait_for("the X server to take a connection", x_display)
    start("openbox", ["openbox"])
    wait_for("the window manager", lambda: window_manager_runs(dpy))
    log(f"Xvfb on {ENV['DISPLAY']} with openbox")
    if MODE == "input-method":
        # mozc starts in hiragana input, as a Japanese user has it.
        config = os.path.join(os.environ["HOME"], ".config", "mozc")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "ibus_config.textproto"), "w") as f:
            f.write('engines {\n  name: "mozc-jp"\n  longname: "Mozc"\n  layout: "default"\n'
                    '  layout_variant: ""\n  layout_option: ""\n  rank: 80\n}\n'
                    'active_on_launch: True\n')
        start("ibus", ["ibus-daemon", "--replace", "--panel=disable", "--verbose"])

        def ibus(*args):
            return subprocess.run(["ibus", *args], env=ENV, timeout=TIMEOUT, capture_output=True,
                                  text=True).stdout.strip()

        def engine_taken():
            # Setting the engine may answer a failure for the keyboard layout it then sets; what
            # counts is the engine ibus names afterwards.
            ibus("engine", "mozc-jp")
            return ibus("engine") == "mozc-jp"
        wait_for("ibus to take the mozc engine", engine_taken)
        log("ibus with mozc-jp")
    return dpy


def visible_windows(pid, name):
    try:
        out = xdo("search", "--all", "--onlyvisible", "--pid", pid, "--name", name)
    except subprocess.CalledProcessError:  # none found
        return []
    return [int(w) for w in out.split()]


def window_named(pid, pattern):
    return lambda: next(iter(visible_windows(pid, pattern)), None)


def position(win):
    geometry = dict(line.split("=", 1) for line in xdo("getwindowgeometry", "--shell", win).split())
    return int(geometry["X"]), int(geometry["Y"])


def click(win, place, held=False):
    """A left click at a client place of `win`: the press held for HOLD, or released at once."""
    if held:
        xdo("mousemove", "--window", win, *place, "mousedown", 1)
        time.sleep(HOLD)
        xdo("mouseup", 1)
    else:
        # One xdotool run: press and release reach the X server back to back.
        xdo("mousemove", "--window", win, *place, "click", 1)


# --- what the program shows and stores --------------------------------------------------------

def ink(dpy, win, area):
    """The dark pixels of an area of a window."""
    x, y, w, h = area
    data = dpy.create_resource_object("window", win).get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data
    return sum(1 for i in range(0, len(data), 4) if data[i] + data[i + 1] + data[i + 2] < 384)


def shows_text(dpy, win, area, what):
    """Waits until the area shows text that has stopped changing: the input method has answered
    every key typed (the cursor's blinking stays within the tolerance)."""
    seen = []

    def settled():
        seen.append(ink(dpy, win, area))
        last = seen[-10:]
        return len(last) == 10 and min(last) > 60 and max(last) - min(last) <= 25
    wait_for(what, settled)


def file_bytes(name):
    try:
        with open(os.path.join(FOLDER, name), "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def store_lines():
    data = file_bytes("yotei.dat") or b""
    return data.split(b"\r\n")[:-1] if data else []


ENTRY = re.compile(rb"(\d{4}),\1,\d\d,\d\d,,,\[(.*)\]")


# --- input method -----------------------------------------------------------------------------

def input_method(dpy):
    folder_setup()
    korinta = start("korinta", ["./Korinta"], env=dict(ENV, QT_IM_MODULE="ibus"), cwd=FOLDER)
    main = wait_for("Korinta's window", window_named(korinta.pid, "^Korinta"))
    stored = []
    persons = b""

    def case(name, steps, text, adds_person=b""):
        nonlocal persons
        t = time.monotonic()
        click(main, NEW_ENTRY)
        dialog = wait_for("the entry dialog", window_named(korinta.pid, "^予定入力$"))
        wait_for("the entry dialog to have the keyboard",
                 lambda: xdo("getwindowfocus").strip() == str(dialog))
        steps(dialog)
        wait_for(f"{name}: the entry dialog to close", lambda: not window_named(korinta.pid, "^予定入力$")())
        stored.append(text)
        persons += adds_person
        wait_for(f"{name}: yotei.dat to hold {len(stored)} lines", lambda: len(store_lines()) == len(stored))
        got = [ENTRY.fullmatch(line) for line in store_lines()]
        if not all(got) or [m.group(2).decode("cp932") for m in got] != stored:
            raise Failure(f"{name}: yotei.dat holds {file_bytes('yotei.dat')!r}, "
                          f"not the entries {stored}")
        if file_bytes("User.dat") != persons:
            raise Failure(f"{name}: User.dat holds {file_bytes('User.dat')!r}, not {persons!r}")
        shot(name)
        log(f"{name}: stored [{text}] ({time.monotonic() - t:.2f} s)")

    def compose(dialog, keys, area):
        xdo("type", "--delay", 30, keys)
        shows_text(dpy, dialog, area, f"{keys} to show as being composed")

    def in_text_box(dialog, keys="nennkyuu"):
        click(dialog, TEXT_BOX)
        compose(dialog, keys, TEXT_AREA)

    # The person box has the focus when the dialog opens.
    def apply_held(d):
        in_text_box(d)
        click(d, APPLY_BUTTON, held=True)

    def caption_quick(d):
        in_text_box(d)
        click(d, APPLY_CAPTION)

    def person_box_then_compose_there(d):
        in_text_box(d)
        click(d, PERSON_BOX)
        compose(d, "satou", PERSON_AREA)  # after the input method's answer to the press
        click(d, APPLY_BUTTON, held=True)

    def empty_spot_held(d):
        in_text_box(d)
        click(d, EMPTY_SPOT, held=True)
        click(d, APPLY_CAPTION)

    def title_bar_held(d):
        in_text_box(d)
        click(d, TITLE_BAR, held=True)
        click(d, APPLY_CAPTION)

    def quick_button(held):
        def steps(d):
            in_text_box(d)
            click(d, QUICK_BUTTON_3, held=held)
            click(d, APPLY_CAPTION)
        return steps

    def the_text_itself(d):
        in_text_box(d)
        click(d, (20, 74))  # on the text being composed
        click(d, APPLY_CAPTION, held=True)

    def confirmed_with_enter(d):
        in_text_box(d)
        xdo("key", "Return")
        shows_text(dpy, d, TEXT_AREA, "the confirmed text to show")
        click(d, APPLY_BUTTON, held=True)

    def converted(d):
        in_text_box(d)
        xdo("key", "space")  # converted, still being composed
        shows_text(dpy, d, TEXT_AREA, "the conversion to show")
        click(d, APPLY_CAPTION, held=True)

    def composed_in_the_person_box(d):
        compose(d, "satou", PERSON_AREA)
        click(d, TEXT_BOX)  # leaving the person box adds the name to User.dat
        compose(d, "nennkyuu", TEXT_AREA)
        click(d, EMPTY_SPOT)
        click(d, APPLY_CAPTION, held=True)

    case("apply-button-held", apply_held, "ねんきゅう")
    case("apply-caption-quick", caption_quick, "ねんきゅう")
    case("person-box-quick-then-apply-held", person_box_then_compose_there, "さとうねんきゅう")
    case("empty-spot-held", empty_spot_held, "ねんきゅう")
    case("title-bar-held", title_bar_held, "ねんきゅう")
    case("the-text-itself-quick", the_text_itself, "ねんきゅう")
    # The quick text replaces what the box holds, the composed text included.
    case("quick-button-held", quick_button(True), "午後半休")
    case("quick-button-quick", quick_button(False), "午後半休")
    case("confirmed-with-enter", confirmed_with_enter, "ねんきゅう")
    case("converted-with-space", converted, "年休")
    # Last: from here on the dialog opens with the name that was added.
    case("composed-in-the-person-box", composed_in_the_person_box, "さとうねんきゅう",
         "さとう\r\n".encode("cp932"))

    click(main, CLOSE)
    wait_for("Korinta to end", lambda: korinta.poll() is not None)
    if korinta.returncode != 0:
        raise Failure(f"Korinta ended with {korinta.returncode}")


# --- title strip ------------------------------------------------------------------------------

def title_move(dpy):
    folder_setup()
    korinta = start("korinta", ["./Korinta"], cwd=FOLDER)
    main = wait_for("Korinta's window", window_named(korinta.pid, "^Korinta"))
    wait_for("Korinta's window to have the keyboard", lambda: xdo("getwindowfocus").strip() == str(main))

    def stays_put(what, at):
        """The window is at `at` and does not follow the pointer: a double click on a day, away
        from where the strip was pressed, opens the entry dialog (a window manager still moving
        the window would take the clicks), and the window has not moved."""
        x, y = at
        xdo("mousemove", x + A_DAY[0], y + A_DAY[1], "click", "--repeat", 2, "--delay", 80, 1)
        dialog = wait_for(f"{what}: the entry dialog from a double click on a day",
                          window_named(korinta.pid, "^予定入力$"), timeout=10)
        if position(main) != at:
            raise Failure(f"{what}: the window moved to {position(main)} from {at}")
        xdo("windowfocus", "--sync", dialog, "key", "Escape")
        wait_for("the entry dialog to close", lambda: not window_named(korinta.pid, "^予定入力$")())

    home = position(main)
    for i in range(5):
        click(main, TITLE_STRIP)
        stays_put(f"quick click {i + 1} on the title strip", home)
    log(f"five quick clicks on the title strip: the window stays at {home}")

    xdo("mousemove", "--window", main, *TITLE_STRIP, "mousedown", 1)
    xdo("mousemove_relative", "--", 60, 40)
    moved = (home[0] + 60, home[1] + 40)
    wait_for(f"the dragged window to come to {moved}", lambda: position(main) == moved)
    xdo("mouseup", 1)
    xdo("mousemove_relative", "--", 30, 30)
    stays_put("after the drag", moved)
    log(f"a drag moved the window to {moved}, where it stays after the release")

    click(main, CLOSE)
    wait_for("Korinta to end", lambda: korinta.poll() is not None)


def folder_setup():
    with open(os.path.join(FOLDER, "Korinta.ini"), "wb") as f:
        f.write(b"[Window]\r\nPos.X=0\r\nPos.Y=0\r\n[NetWork]\r\nLocal=1\r\n")
    with open(os.path.join(FOLDER, "User.dat"), "wb") as f:
        pass


def main():
    steps = {"input-method": input_method, "title-move": title_move}[MODE]
    return xsession.run(lambda: steps(session()), procs)


if __name__ == "__main__":
    sys.exit(main())
