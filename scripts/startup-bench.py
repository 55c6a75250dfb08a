#!/usr/bin/python3
"""Start-up and memory of Korinta against its floor, on a virtual X screen.

For each store size and kind, a program folder with a local-mode settings file and a store of
that many entries; each run starts a program and times exec to the first painted pixels of its
first mapped window (polled from the X server), then reads the program's resident size 1.5 s
after that paint. The floor is build/bench/floor/startup_floor on the same store. Medians of the
runs (RUNS, default 5).

Kinds (STORES, default "written,mixed"): "written", every entry as the program writes it;
"mixed", the same with one entry in a hundred written with a one-digit month and day
("2003,2003,4,7,,,[...]"), as a peer of another kind or a hand edit writes them.
"""
import os, random, shutil, statistics, subprocess, sys, tempfile, time
from Xlib import X, display

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.join(root, "build")
korinta = os.path.join(build, "bin", "Korinta")
floor = os.path.join(build, "bench", "floor", "startup_floor")
sizes = [int(a) for a in sys.argv[1:]] or [1000, 10000, 100000]
runs = int(os.environ.get("RUNS", "5"))
kinds = os.environ.get("STORES", "written,mixed").split(",")

names = ["山田", "佐藤", "鈴木", "Tanaka", "高橋", "伊藤", "Watanabe", "中村"]
texts = ["年休", "午前半休", "午後半休", "出張", "午前出張", "午後出張", "会議", "外出"]


def store(count, kind):
    # The same entries as the benchmarks' stores (bench/client/ClientBenchSupport.h).
    x, out = 12345, []
    for i in range(count):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        y, m, d = 2000 + (x >> 8) % 10, 1 + (x >> 12) % 12, 1 + (x >> 16) % 28
        text = "[%s%s]" % (names[(x >> 20) % 8], texts[(x >> 24) % 8])
        if kind == "mixed" and i % 100 == 99:
            out.append("%d,%d,%d,%d,,,%s\r\n" % (y, y, 1 + m % 9, 1 + d % 9, text))
        else:
            out.append("%d,%d,%02d,%02d,,,%s\r\n" % (y, y, m, d, text))
    return "".join(out).encode("cp932")


def first_paint(dpy, argv, env, cwd):
    """Seconds from exec to the first painted pixels, and the process."""
    scr = dpy.screen().root
    scr.change_attributes(event_mask=X.SubstructureNotifyMask)
    dpy.sync()
    while dpy.pending_events():
        dpy.next_event()
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    win = None
    while win is None:
        e = dpy.next_event()
        if e.type == X.MapNotify:
            g = e.window.get_geometry()
            if g.width >= 100 and g.height >= 100:
                win, w, h = e.window, g.width, g.height
    while True:
        try:
            img = win.get_image(0, 0, w, h, X.ZPixmap, 0xFFFFFFFF).data
        except Exception:
            img = b""
        if img and img.count(0) != len(img):
            return time.monotonic() - start, proc
        time.sleep(0.001)


def rss_mib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def measure(dpy, argv, env, cwd):
    t, proc = first_paint(dpy, argv, env, cwd)
    time.sleep(1.5)
    rss = rss_mib(proc.pid)
    proc.kill()
    proc.wait()
    return t, rss


def main():
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    num = xvfb.stdout.readline().decode().strip()
    try:
        env = dict(os.environ, DISPLAY=":" + num, QT_QPA_PLATFORM="xcb", LANG="ja_JP.UTF-8", LC_ALL="ja_JP.UTF-8")
        dpy = display.Display(":" + num)
        print("%-8s %-8s %8s %8s %6s %9s %9s %6s" % ("entries", "store", "start ms", "floor", "ratio", "RSS MiB", "floor", "ratio"))
        for n, kind in [(n, k) for n in sizes for k in kinds]:
            work = tempfile.mkdtemp()
            try:
                folder = os.path.join(work, "prog")
                os.mkdir(folder)
                shutil.copy(korinta, folder)
                for d in ("skin", "help"):
                    shutil.copytree(os.path.join(build, "bin", d), os.path.join(folder, d))
                data = store(n, kind)
                with open(os.path.join(folder, "Korinta.ini"), "wb") as f:
                    f.write(b"[NetWork]\r\nLocal=1\r\n")
                with open(os.path.join(folder, "User.dat"), "wb") as f:
                    pass
                ko, fl = [], []
                for _ in range(runs):
                    with open(os.path.join(folder, "yotei.dat"), "wb") as f:
                        f.write(data)
                    fl.append(measure(dpy, [floor, os.path.join(folder, "yotei.dat")], env, folder))
                    ko.append(measure(dpy, [os.path.join(folder, "Korinta")], env, folder))
                kt, kr = statistics.median(t for t, _ in ko) * 1000, statistics.median(r for _, r in ko)
                ft, fr = statistics.median(t for t, _ in fl) * 1000, statistics.median(r for _, r in fl)
                # The memory floor: the floor program's resident size + 4 x the file's bytes.
                fm = fr + 4 * len(data) / 1048576.0
                print("%-8d %-8s %8.0f %8.0f %6.2f %9.1f %9.1f %6.2f" % (n, kind, kt, ft, kt / ft, kr, fm, kr / fm))
                sys.stdout.flush()
            finally:
                shutil.rmtree(work)
    finally:
        xvfb.kill()
        xvfb.wait()


main()
