#!/usr/bin/env python3
"""The Windows program on a file server that stops answering, under Wine.

The zip's program folder, with frames in its temp\\, is served by tavrel-slowfs (a FUSE file
server of the tests' own) and mounted as drive S: of a fresh Wine prefix; S:\\...\\tavrel.exe
is started there, as from a team's share. Once it steps, the server stops answering: the
keypad's steps and pause still reach the window at once, the window says what it waits for,
and closing it takes the window away although its workers wait on the server; the process
ends once the server answers, as the kernel waits out a call a FUSE server has taken.

Usage: fileserver.py <zip> <tavrel-slowfs>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

import realwindow
from realwindow import KEYPAD, NUM_LOCK, Program, Screen, Wine, fail, passed, wait_for, write_frames

# Closing must not wait for the server; this is far beyond what closing takes, and far
# short of a server that never answers.
CLOSE_LIMIT = 10.0


class Server:
    """tavrel-slowfs serving `source` at `mount point`, driven through its input."""

    def __init__(self, binary, source, mount_point):
        self.process = subprocess.Popen([binary, source, mount_point], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        if self.process.stdout.readline().strip() != "mounted":
            fail("tavrel-slowfs did not mount")

    def say(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().strip()

    def held(self):
        return int(self.say("held"))

    def close(self):
        # The end of its input releases every call and unmounts.
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def stopped_server(zip_path, slowfs, work, screen):
    served = os.path.join(work, "served")
    with zipfile.ZipFile(zip_path) as archive:
        archive.extractall(served)
    top = os.listdir(served)[0]
    write_frames(os.path.join(served, top, "temp"), work)
    mount_point = os.path.join(work, "share")
    os.makedirs(mount_point)
    server = Server(slowfs, served, mount_point)
    wine = None
    try:
        wine = Wine(work, screen)
        drive = os.path.join(wine.prefix, "dosdevices", "s:")
        if os.path.lexists(drive):
            os.remove(drive)
        os.symlink(mount_point, drive)
        program = Program(wine, f"S:\\{top}\\tavrel.exe", work, "share")
        program.main_window()
        # The keypad's digits, as the window's record names them, come with Num Lock on.
        if not screen.numlock_on():
            screen.key(NUM_LOCK)
            wait_for("Num Lock on", screen.numlock_on)
        program.focus()
        screen.key(KEYPAD["6"])
        program.expect("keypad: 6", "Show: 1", "Play: 2")
        program.shows(1)
        passed(f"S:\\{top}\\tavrel.exe steps through the frames on drive S:")

        if server.say("stop") != "ok":
            fail("the server did not stop")
        program.focus()
        for frame in (2, 3):
            screen.key(KEYPAD["6"])
            program.expect("keypad: 6", f"Show: {frame}", f"Play: {frame + 1}")
        wait_for("a call held by the stopped server", lambda: server.held() >= 1)
        program.expect(r"waiting: S:\\.*\\temp\\picture2\.jpg")
        screen.key(KEYPAD["0"])
        screen.key(KEYPAD["decimal"])
        program.expect("keypad: 0", "keypad: .")
        passed("with the server stopped, steps, play and pause reach the window at once, and it says it waits for "
               "S:\\...\\temp\\picture2.jpg")

        program.close_asking("Return")
        program.expect("close: allowed")
        asked = time.monotonic()
        wait_for("the window to go with the server stopped", lambda: not screen.windows(f"^{realwindow.TITLE}$"),
                 timeout=CLOSE_LIMIT)
        gone = time.monotonic() - asked
        # A call the FUSE server has taken is waited out by the kernel, even by a process
        # being killed: the process itself ends once the server answers.
        held = server.held()
        if server.say("release") != "ok":
            fail("the server did not release its calls")
        wait_for("the program to end once the server answers", lambda: program.process.poll() is not None,
                 timeout=CLOSE_LIMIT)
        passed(f"closing takes the window away in {gone:.1f} s while the server holds {held} call(s), "
               f"and the program ends once the server answers")
    finally:
        server.close()
        if wine:
            subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=wine.environment)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    zip_path, slowfs = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp(prefix="tavrel-wine-share-")
    screen = Screen(work)
    try:
        stopped_server(zip_path, slowfs, work, screen)
    finally:
        screen.stop()
    shutil.rmtree(work, ignore_errors=True)
    print(f"all {realwindow.checks} checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
