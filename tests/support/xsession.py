"""What the drivers of the programs in real X windows share (tests/e2e, tests/desktop): the
environment the programs start in, bounded waits, xdotool, pictures and the virtual screen.
A driver sets OUT, the folder for its pictures and logs, and adds to ENV what its programs need.
"""
import os
import shutil
import subprocess
import time

TIMEOUT = 30.0
T0 = time.monotonic()
ENV = dict(os.environ, LANG="ja_JP.UTF-8", LC_ALL="ja_JP.UTF-8", QT_QPA_PLATFORM="xcb")
OUT = "."


class Failure(Exception):
    pass


def log(msg):
    print(f"[{time.monotonic() - T0:6.2f} s] {msg}", flush=True)


def wait_for(what, cond, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while True:
        result = cond()
        if result:
            return result
        if time.monotonic() > end:
            raise Failure(f"timed out after {timeout:.0f} s waiting for: {what}")
        time.sleep(0.05)


def xdo(*args, timeout=TIMEOUT):
    return subprocess.run(["xdotool", *map(str, args)], check=True, env=ENV, timeout=timeout,
                          stdout=subprocess.PIPE, text=True).stdout


def shot(name, win="root"):
    """A picture of the screen, or of one window."""
    if shutil.which("import"):
        subprocess.run(["import", "-window", str(win), os.path.join(OUT, name + ".png")], env=ENV,
                       timeout=TIMEOUT, check=False)


def start_x_server(screen):
    """Xvfb with one screen of the size `screen` ("WxHxD") on a display it picks itself and tells
    on a pipe, which stays open (a server that regenerates writes to it again); DISPLAY names it
    from then on. -noreset: it never regenerates when its last client leaves, which would close
    every window between two steps."""
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", screen, "-nolisten", "tcp",
                             "-noreset"], pass_fds=(w,), stderr=open(os.path.join(OUT, "xvfb.log"), "w"))
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise Failure("Xvfb did not start (see xvfb.log)")
        number += chunk
    ENV["DISPLAY"] = os.environ["DISPLAY"] = ":" + number.decode().strip()
    return xvfb


def run(steps, procs, groups=()):
    """Runs the driver's steps and returns its exit status: 0 when they passed, 1 when one failed
    (a picture of the screen shows where). Every program in procs (by name) is ended afterwards;
    those named in groups were started in a process group of their own and end with it."""
    try:
        steps()
        log("passed")
        return 0
    except (Failure, subprocess.SubprocessError) as e:
        log(f"FAILED: {e}")
        shot("failed")
        return 1
    finally:
        for name, p in procs.items():
            if name in groups:
                try:
                    os.killpg(p.pid, 9)
                except ProcessLookupError:
                    pass
            elif p.poll() is None:
                p.terminate() if name == "xvfb" else p.kill()
            p.wait()
