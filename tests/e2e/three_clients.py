#!/usr/bin/python3
"""Korinhub and three Korintas, each in a program folder of its own, in real X windows.

Input goes through the X server (xdotool); what the windows show is read through the
accessibility bus; every step waits for its outcome, never for a fixed time. Started by run.sh
inside namespaces and a session bus of its own.

    three_clients.py <folder of the built programs> <output folder>
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
from Xlib import X, display as xdisplay, error as xerror, protocol  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import xsession  # noqa: E402
from xsession import ENV, TIMEOUT, Failure, log, shot, wait_for, xdo  # noqa: E402

BIN, OUT = sys.argv[1], sys.argv[2]
xsession.OUT = OUT
PORT = 901  # Korinhub's own default; the namespace makes it the test's own
ENV["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
ENV.pop("QT_ACCESSIBILITY", None)
CLIENT_X = {"A": 0, "B": 660, "C": 1320}
HUB_X = 1980

# Window-relative places, from the stored window layouts.
MONTH_DAY = {"A": (110, 170), "B": (140, 170), "C": (170, 170)}  # three days of one week row
TOOLBAR_DELETE = (58, 36)
TOOLBAR_CLOSE = (103, 36)
DIALOG_APPLY = (230, 114)


# --- sockets, from the kernel's table ----------------------------------------------------------

def tcp_rows(state):
    rows = []
    with open("/proc/net/tcp") as f:
        next(f)
        for line in f:
            p = line.split()
            if p[3] == state:
                rows.append((int(p[1].split(":")[1], 16), int(p[2].split(":")[1], 16)))
    return rows


def listening(port):
    return any(local == port for local, _ in tcp_rows("0A"))


# --- windows ------------------------------------------------------------------------------------

def visible_windows(pid):
    try:
        out = xdo("search", "--all", "--onlyvisible", "--pid", pid, "--name", ".")
    except subprocess.CalledProcessError:  # none found
        return []
    return [int(w) for w in out.split()]


def window_name(win):
    try:
        return xdo("getwindowname", win).strip()
    except subprocess.CalledProcessError:
        return ""


def window_named(pid, pattern):
    def find():
        for w in visible_windows(pid):
            if re.search(pattern, window_name(w)):
                return w
        return None
    return find


def click(win, place, repeat=1):
    """Clicks at `place` of window `win`, or of the screen when `win` is None."""
    # One xdotool run, one connection: the move is done before the press (requests from two
    # connections may reach the server in either order).
    xdo("mousemove", *(("--window", win) if win else ()), place[0], place[1],
        "click", "--repeat", repeat, "--delay", 80, 1)


def x_server_answers():
    try:
        xdisplay.Display().close()
        return True
    except Exception:  # refused, or not yet listening
        return False


def close_window(win):
    """What a window manager does when the user clicks a window's close box."""
    d = xdisplay.Display()
    try:
        w = d.create_resource_object("window", win)
        protocols, delete = d.intern_atom("WM_PROTOCOLS"), d.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=w, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        caught = xerror.CatchError()
        w.send_event(event, event_mask=X.NoEventMask, onerror=caught)
        d.sync()
        if caught.get_error():
            raise Failure(f"the close request to window {win} failed: {caught.get_error()}")
    finally:
        d.close()


# --- what the windows show, through the accessibility bus -------------------------------------

def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                app.set_cache_mask(Atspi.Cache.NONE)  # always ask the program itself
                app.clear_cache()
                return app
        except GLib.Error:
            pass
    return None


def descendant(acc, pred):
    if pred(acc):
        return acc
    for i in range(acc.get_child_count()):
        child = acc.get_child_at_index(i)
        if child is not None:
            found = descendant(child, pred)
            if found is not None:
                return found
    return None


def windows_of(pid, caption):
    """The windows of the program whose caption begins with `caption`. (Korinhub's window is
    asked with "": its accessible name does not stay its caption.)"""
    app = application(pid)
    for i in range(app.get_child_count() if app else 0):
        win = app.get_child_at_index(i)
        if win is not None and win.get_name().startswith(caption):
            yield win


def find(pid, caption, pred):
    """The first object of a window captioned `caption…` for which `pred` holds, or None."""
    try:
        for win in windows_of(pid, caption):
            found = descendant(win, pred)
            if found is not None:
                return found
    except GLib.Error:  # the program went away while it was asked
        pass
    return None


def middle(acc, at_most=None):
    """Screen place of the middle of `acc` (at most `at_most` pixels from its left)."""
    r = acc.get_extents(Atspi.CoordType.SCREEN)
    return r.x + min(r.width // 2, at_most or r.width), r.y + r.height // 2


def main_list(pid, caption):
    return find(pid, caption, lambda a: a.get_role() == Atspi.Role.LIST)


def list_lines(pid, caption="Korinta"):
    lst = main_list(pid, caption)
    if lst is None:
        return None
    try:
        return [lst.get_child_at_index(j).get_name() for j in range(lst.get_child_count())]
    except (GLib.Error, AttributeError):
        return None


def list_line_place(pid, text):
    """Screen place of the list line `text`, a little inside its left end."""
    lst = main_list(pid, "Korinta")
    for j in range(lst.get_child_count()):
        item = lst.get_child_at_index(j)
        if item.get_name() == text:
            return middle(item, at_most=40)
    raise Failure(f"no list line {text!r}")


def button_place(pid, caption, text):
    button = find(pid, caption, lambda a: a.get_role() == Atspi.Role.PUSH_BUTTON and a.get_name() == text)
    return middle(button) if button is not None else None


def text_box(pid, caption, text):
    """Screen place of the text box of the window `caption…` that holds `text`, or None."""
    box = find(pid, caption, lambda a: a.get_role() in (Atspi.Role.ENTRY, Atspi.Role.TEXT)
               and Atspi.Text.get_text(a, 0, -1) == text)
    return middle(box) if box is not None else None


def texts_of(pid, caption):
    """Every name shown in the windows captioned `caption…` (labels, buttons)."""
    names = []

    def walk(a):
        if a.get_name():
            names.append(a.get_name())
        for i in range(a.get_child_count()):
            c = a.get_child_at_index(i)
            if c is not None:
                walk(c)
    for win in windows_of(pid, caption):
        walk(win)
    return names


# --- the programs -------------------------------------------------------------------------------

procs = {}


def start(name, folder, program):
    log_file = open(os.path.join(OUT, name + ".log"), "w")
    procs[name] = subprocess.Popen(["./" + program], cwd=folder, env=ENV, stdout=log_file,
                                   stderr=subprocess.STDOUT)
    return procs[name].pid


def ended_well(name):
    """Fails unless the program ended with 0, quoting a sanitizer's report from its output."""
    code = procs[name].returncode
    if code == 0:
        return
    with open(os.path.join(OUT, name + ".log"), errors="replace") as f:
        report = [line.strip() for line in f if "runtime error:" in line or line.startswith("SUMMARY: ")]
    raise Failure(f"{name} ended with {code}" + (f": {'; '.join(report[:2])}" if report else ""))


def program_folder(name, program, settings):
    folder = os.path.join(OUT, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    try:
        os.link(os.path.join(BIN, program), os.path.join(folder, program))
    except OSError:
        shutil.copy2(os.path.join(BIN, program), folder)
    for sub in ("skin", "help"):
        if os.path.isdir(os.path.join(BIN, sub)):
            shutil.copytree(os.path.join(BIN, sub), os.path.join(folder, sub))
    with open(os.path.join(folder, "Korinta.ini"), "wb") as f:
        f.write(settings.replace("\n", "\r\n").encode())
    return folder


def store(name):
    try:
        with open(os.path.join(OUT, name, "yotei.dat"), "rb") as f:
            return f.read().decode("cp932").splitlines()
    except FileNotFoundError:
        return None


def list_line_of(entry):
    f = entry.split(",")
    return f"{f[0]}年{f[2]}月{f[3]}日{f[6]}"


def no_stray_windows():
    """Every client shows only its main window."""
    for name, pid in live_clients().items():
        for w in visible_windows(pid):
            caption = window_name(w)
            if not caption.startswith("Korinta"):
                raise Failure(f"{name} shows an unexpected window {caption!r}: "
                              f"{texts_of(pid, caption)}")


def live_clients():
    return {n: p.pid for n, p in procs.items() if n != "hub" and p.poll() is None}


def all_show(entries, clients):
    """Every client's "yotei.dat" holds `entries` and its list shows them, sorted."""
    want = sorted(list_line_of(e) for e in entries)

    def cond():
        return all(store(name) == entries and list_lines(procs[name].pid) == want for name in clients)
    try:
        wait_for(f"every store to hold {entries} and every list to show them", cond)
    except Failure:
        for name in clients:
            log(f"  {name}: store {store(name)}, list {list_lines(procs[name].pid)}")
        raise


def settled(started, message, entries, clients):
    """The end of a step: every store and list as expected, no stray window, the step logged."""
    all_show(entries, clients)
    no_stray_windows()
    log(f"{message} ({time.monotonic() - started:.2f} s)")


def new_entry(name, person, text):
    pid, win = procs[name].pid, windows[name]
    click(win, MONTH_DAY[name], repeat=2)
    dialog = wait_for(f"{name}'s entry dialog", window_named(pid, "^予定入力$"))
    xdo("windowfocus", "--sync", dialog)
    xdo("type", "--delay", 20, person)  # "type" takes the rest of its command line
    xdo("key", "Return", "type", "--delay", 20, text)
    shot(f"entry-dialog-{name}", dialog)
    click(dialog, DIALOG_APPLY)
    wait_for(f"{name}'s entry dialog to close", lambda: not window_named(pid, "^予定入力$")())


def open_modify(name, entry):
    """A double click on the entry's list line opens the modify dialog."""
    click(None, list_line_place(procs[name].pid, list_line_of(entry)), repeat=2)
    return wait_for(f"{name}'s modify dialog", window_named(procs[name].pid, "^予定修正$"))



def sent_entry(old, person_text):
    """The store line that came back for the entry `person_text`, checked for its form."""
    def cond():
        lines = store("A") or []
        added = [e for e in lines if e not in old]
        return added[0] if added else None
    entry = wait_for(f"the entry {person_text} to come back", cond)
    if not re.fullmatch(r"(\d{4}),\1,\d\d,\d\d,,,\[" + re.escape(person_text) + r"\]", entry):
        raise Failure(f"the entry came back as {entry!r}")
    return entry


class Peer:
    """A peer of the test's own on Korinhub's port that writes exact bytes, as another program
    speaking the protocol might."""

    def __init__(self):
        self.sock = socket.create_connection(("127.0.0.1", PORT), timeout=TIMEOUT)
        self.got = b""

    def send(self, data):
        self.sock.sendall(data)

    def relayed(self, sent):
        """Waits until Korinhub has relayed the bytes `sent` back to this peer, then its address."""
        want = b"1," + sent + b"2,127.0.0.1"
        end = time.monotonic() + TIMEOUT
        while want not in self.got:
            if time.monotonic() > end:
                raise Failure(f"Korinhub did not relay {sent[:60]!r} back")
            self.sock.settimeout(max(0.1, end - time.monotonic()))
            self.got += self.sock.recv(65536)
        self.got = self.got[self.got.index(want) + len(want):]

    def close(self):
        self.sock.close()


def steps():
    global windows
    log(f"programs from {BIN}, output in {OUT}")

    # A display of its own.
    procs["xvfb"] = xsession.start_x_server("2300x480x24")
    wait_for("the X server to take a connection", x_server_answers)
    log(f"Xvfb on {ENV['DISPLAY']}")
    for launcher in ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"):
        if os.path.exists(launcher):
            procs["atspi"] = subprocess.Popen([launcher, "--launch-immediately"], env=ENV,
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                              start_new_session=True)
            break

    # Korinhub, with a settings file that names the server so that it asks nothing.
    hub_folder = program_folder("hub", "Korinhub", "[NetWork]\nServer=127.0.0.1\n")
    hub = start("hub", hub_folder, "Korinhub")
    hub_win = wait_for("Korinhub's window", window_named(hub, "^Korinta用サーバ$"))
    xdo("windowmove", "--sync", hub_win, HUB_X, 0)
    wait_for(f"Korinhub to listen on {PORT}", lambda: listening(PORT))
    log(f"Korinhub listens on {PORT}")

    windows = {}
    for name, x in CLIENT_X.items():
        folder = program_folder(name, "Korinta", f"[Window]\nPos.X={x}\nPos.Y=0\n[NetWork]\n"
                                f"Server=127.0.0.1\nPort={PORT}\nLocal=0\n")
        open(os.path.join(folder, "User.dat"), "wb").close()
        pid = start(name, folder, "Korinta")
        windows[name] = wait_for(f"{name}'s window", window_named(pid, "^Korinta"))
    for name, x in CLIENT_X.items():
        xdo("windowmove", "--sync", windows[name], x, 0)
    # Korinhub lists every client it has taken: relays go to those.
    wait_for("Korinhub to list three clients", lambda: len(list_lines(hub, "") or []) == 3)
    for name in CLIENT_X:
        wait_for(f"{name}'s list on the accessibility bus", lambda: list_lines(procs[name].pid) == [])
    no_stray_windows()
    log("three clients connected: " + ", ".join(list_lines(hub, "")))
    shot("0-connected")
    shot("korinhub-window", hub_win)

    clients = list(CLIENT_X)
    t = time.monotonic()
    new_entry("A", "Alice", "Meeting")
    alice = sent_entry([], "AliceMeeting")
    settled(t, f"step 1, A adds {alice} through its entry dialog: every store and list holds it",
            [alice], clients)
    shot("1-added")
    shot("main-window-A", windows["A"])

    t = time.monotonic()
    new_entry("B", "Bob", "Trip")
    bob = sent_entry([alice], "BobTrip")
    settled(t, f"step 2, B adds {bob}: every store holds both in arrival order, every list sorted",
            [alice, bob], clients)
    shot("2-added")

    t = time.monotonic()
    click(None, list_line_place(procs["C"].pid, list_line_of(bob)))
    click(windows["C"], TOOLBAR_DELETE)
    settled(t, f"step 3, C selects {list_line_of(bob)} and presses delete: gone everywhere",
            [alice], clients)
    shot("3-deleted")

    # Modify and apply: the old entry's delete goes out first, the new entry once it came back.
    t = time.monotonic()
    dialog = open_modify("B", alice)
    edit = wait_for("the modify dialog's text box", lambda: text_box(procs["B"].pid, "予定修正", "AliceMeeting"))
    xdo("mousemove", *edit, "click", 1, "key", "ctrl+a", "type", "--delay", 20, "AliceLunch")
    click(dialog, DIALOG_APPLY)
    wait_for("B's modify dialog to close", lambda: not window_named(procs["B"].pid, "^予定修正$")())
    lunch = alice.replace("[AliceMeeting]", "[AliceLunch]")
    settled(t, f"step 4, B modifies {list_line_of(alice)} into {list_line_of(lunch)} and applies: "
            "every store and list holds the new entry only", [lunch], clients)
    shot("4-modified")

    # Modify and Esc: nothing is sent and nothing changes anywhere.
    t = time.monotonic()
    dialog = open_modify("A", lunch)
    shot("5-modify")
    shot("modify-dialog-A", dialog)
    xdo("windowfocus", "--sync", dialog)
    xdo("key", "Escape")
    wait_for("A's modify dialog to close", lambda: not window_named(procs["A"].pid, "^予定修正$")())
    settled(t, f"step 5, A opens {list_line_of(lunch)} for modifying and presses Esc: every store "
            "and list keeps it", [lunch], clients)
    alice = lunch

    # A peer of the test's own: two requests in one send, a request cut across two sends (inside
    # a double-byte character) and a fast burst of adds. Korinhub relays each receive as it
    # falls, joining and cutting requests; every client stores each one once and whole.
    t = time.monotonic()
    peer = Peer()
    wait_for("Korinhub to list the peer", lambda: len(list_lines(hub, "") or []) == 4)
    two = ["2001,2001,04,20,,,[PeerOne]", "2001,2001,04,21,,,[PeerTwo]"]
    both = "".join("1,," + e for e in two).encode("cp932")
    peer.send(both)
    peer.relayed(both)  # one receive of Korinhub: one relayed message holding both
    cut = "2001,2001,04,22,,,[Peer休暇]"
    whole = ("1,," + cut).encode("cp932")
    inside = whole.index("休".encode("cp932")) + 1
    for piece in (whole[:inside], whole[inside:]):
        peer.send(piece)
        peer.relayed(piece)  # each piece relayed on its own, followed by the peer's address
    # Years, months and days ending in every digit: Korinhub's receives also end right after a
    # field ending in "2".
    burst = [f"{2001 + i % 10},{2001 + i % 10},{i % 12 + 1:02},{i % 28 + 1:02},,,[一斉{i:04}]"
             for i in range(1000)]
    peer.send("".join("1,," + e for e in burst).encode("cp932"))
    entries = [alice] + two + [cut] + burst
    all_show(entries, clients)
    no_stray_windows()
    peer.close()
    wait_for("Korinhub to list three clients again", lambda: len(list_lines(hub, "") or []) == 3)
    log(f"step 5b, a peer sends two requests in one send, one cut across sends and a burst of "
        f"{len(burst)} adds: every store holds all of them, whole, and no box opened "
        f"({time.monotonic() - t:.2f} s)")
    kept = entries

    t = time.monotonic()
    click(windows["B"], TOOLBAR_CLOSE)
    wait_for("B to end", lambda: procs["B"].poll() is not None)
    ended_well("B")
    wait_for("Korinhub to list two clients", lambda: len(list_lines(hub, "") or []) == 2)
    clients = ["A", "C"]
    log(f"step 6, B closes its window: it ends, Korinhub lists two clients "
        f"({time.monotonic() - t:.2f} s)")

    t = time.monotonic()
    new_entry("C", "Carol", "Visit")
    carol = sent_entry(kept, "CarolVisit")
    settled(t, f"step 7, C adds {carol}: A and C hold it after the others; B's store stayed as "
            "it left it", kept + [carol], clients)
    if store("B") != kept:
        raise Failure(f"B's store changed after it left: {store('B')}")
    shot("7-two-left")

    # Korinhub closed: every client reports the server's close and ends through its close path.
    t = time.monotonic()
    # Found again: the window Korinhub showed at its start may have been made anew since.
    close_window(wait_for("Korinhub's window", window_named(hub, "^Korinta用サーバ$")))
    wait_for("Korinhub to end", lambda: procs["hub"].poll() is not None)
    ended_well("hub")
    for name in clients:
        pid = procs[name].pid
        box = wait_for(f"{name}'s box", window_named(pid, "^ｴﾗｰ$"))
        texts = wait_for(f"{name}'s box text", lambda: texts_of(pid, "ｴﾗｰ"))
        if "サーバーエラーです。クローズします" not in texts:
            raise Failure(f"{name}'s box shows {texts}")
    shot("8-server-closed")
    shot("server-closed-box-A", window_named(procs["A"].pid, "^ｴﾗｰ$")())
    # One box after the other: a program whose box closes may take the keyboard focus.
    for name in clients:
        click(None, wait_for(f"{name}'s OK button", lambda: button_place(procs[name].pid, "ｴﾗｰ", "OK")))
        wait_for(f"{name} to end", lambda: procs[name].poll() is not None)
        ended_well(name)
        with open(os.path.join(OUT, name, "Korinta.ini"), "rb") as f:
            settings = f.read()
        if f"Pos.X={CLIENT_X[name]}\r\n".encode() not in settings:
            raise Failure(f"{name}'s closing step did not write its place: {settings!r}")
    for name, want in (("A", kept + [carol]), ("B", kept), ("C", kept + [carol])):
        if store(name) != want:
            raise Failure(f"{name}'s store at the end: {store(name)}")
    log(f"step 8, Korinhub closed: A and C showed サーバーエラーです。クローズします, ended with 0 "
        f"and wrote their places ({time.monotonic() - t:.2f} s)")


def main():
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(OUT)
    # The accessibility bus lives on in the launcher's group.
    return xsession.run(steps, procs, groups=("atspi",))


if __name__ == "__main__":
    sys.exit(main())
