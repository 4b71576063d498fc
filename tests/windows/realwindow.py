#!/usr/bin/env python3
"""The Windows program as a user gets it, proven under Wine.

Unpacks the portable zip into a folder whose name is not ASCII, in a fresh Wine prefix,
starts its tavrel.exe with the real
windows platform plugin on a private Xvfb and drives it with real XTest key events:
the window's title, the keypad's 6, 4, 0 and decimal point with Num Lock on and off, a
name typed into the library tree and the keypad's - and + on its row, a frame that is not
a JPEG, and the close question answered No, then Yes. What the window
shows is read from its own record (the logging category tavrel.window, asked for through
Qt's logging rules) and from the screen's pixels: Wine publishes no
accessibility tree. Then installs the installer silently, starts the installed program,
and uninstalls it, checking that the demo clips it laid and a clip of the user's in save\\
stay. Then lays the demo clips with the zip's tavrel-makedemo.exe, as its user does, and
shows the first start in a desktop of Wine's own at Windows's scales of 100 %, 150 % and
200 %: first-start.png, first-start-150.png and first-start-200.png. Last, starts it on a
screen smaller than the window, Wine's desktop of 1280 x 720 at the same three scales:
the whole frame on it, the title bar drawn, and File > Load opened with the mouse.

Usage: realwindow.py <zip> <installer> [first-start.png]
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

WINE = "/usr/lib/wine/wine64"
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TITLE = "Tavrel - Videoplayer Demo"
# Xvfb's keycodes of the numeric keypad. Keys go by keycode: by keysym name, xdotool wraps
# each keypad key in a Num Lock press of its own.
KEYPAD = {"4": 83, "6": 85, "1": 87, "0": 90, "decimal": 91, "minus": 82, "plus": 86}
NUM_LOCK = 77
UP, DOWN = 111, 116
# "2021-c01" on the main rows: its "-" is the main rows' minus, not the keypad's.
TYPED = ["11", "19", "11", "10", "20", "54", "19", "10"]
# A library of 2 years of 2 campaigns of 2 runs, named as a reviewer's are.
LIBRARY = [os.path.join(str(year), f"{year}-c{campaign:02d}", f"{year}-c{campaign:02d}-r{run:03d}")
           for year in (2020, 2021) for campaign in (1, 2) for run in (1, 2)]
LIBRARY_FOLDERS = 2 + 4 + 8
FRAMES = 41  # picture0.jpg ... picture40.jpg in temp\; picture-1.jpg is text
# The zip's folder, named as a user outside the ANSI code page might name it.
PORTABLE = "Programme Ω Läufe"
# The demo library's clips and a file of each, as tavrel-makedemo lays them.
DEMO_FILES = [os.path.join("save", "2006", "run3", "picture0.jpg"), os.path.join("save", "2007", "broken", "picture5.jpg")]
WAIT = 30.0
# Wine's title bar of the active window, and the outer lines of its window border: light at
# the top and the left, dark at the bottom and the right.
CAPTION = (50, 150, 250)
BORDER_LIGHT = (227, 227, 227)
BORDER_DARK = (106, 106, 106)

checks = 0


def fail(message):
    print(f"FAIL: {message}", flush=True)
    raise SystemExit(1)


def passed(message):
    global checks
    checks += 1
    print(f"PASS: {message}", flush=True)


def colour_of(frame):
    """A colour of its own for every frame, at least 75 apart in one channel."""
    return ((frame // 16) % 4 * 75 + 20, (frame // 4) % 4 * 75 + 20, frame % 4 * 75 + 20)


def wait_for(what, condition, timeout=WAIT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    fail(f"{what}: not within {timeout:.0f} s")


class Screen:
    """A private Xvfb. It is kept as it is when its last client goes (-noreset): the screenshots
    end each Wine in turn, and a server that starts over then refuses a grab for a moment."""

    def __init__(self, work, size="1280x1024"):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-noreset", "-screen", "0", f"{size}x24", "-nolisten",
             "tcp"],
            pass_fds=[write], stderr=open(os.path.join(work, f"xvfb-{size}.log"), "w"))
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                fail("Xvfb did not start")
            number += chunk
        os.close(read)
        self.display = f":{number.decode().strip()}"

    def run(self, *arguments, check=True):
        result = subprocess.run(arguments, env={**os.environ, "DISPLAY": self.display},
                                capture_output=True, text=True)
        if check and result.returncode != 0:
            fail(f"{' '.join(arguments)}: {result.stderr.strip()}")
        return result.stdout.strip()

    def key(self, key):
        self.run("xdotool", "key", str(key))

    def focus(self, window):
        """Gives `window` the keyboard, once it is on the screen to take it."""
        def focused():
            result = subprocess.run(["xdotool", "windowfocus", "--sync", window],
                                    env={**os.environ, "DISPLAY": self.display}, capture_output=True)
            return result.returncode == 0
        wait_for(f"the keyboard for window {window}", focused)

    def windows(self, name):
        found = self.run("xdotool", "search", "--name", name, check=False)
        return [w for w in found.split() if w]

    def numlock_on(self):
        # Bit 16 of the LED mask (xset q: "LED mask: 00000002") is Num Lock's.
        mask = re.search(r"LED mask:\s*([0-9a-f]+)", self.run("xset", "q"))
        return bool(mask) and int(mask.group(1), 16) & 2 != 0

    def grab(self):
        """The whole screen as (width, height, rows of RGB bytes)."""
        # xwd has failed now and then on a loaded machine (exit status 1); a second try worked.
        for attempt in range(3):
            result = subprocess.run(["xwd", "-root", "-silent"], env={**os.environ, "DISPLAY": self.display},
                                    capture_output=True)
            if result.returncode == 0:
                break
            time.sleep(0.5)
        else:
            fail(f"xwd could not grab the screen: {result.stderr.decode(errors='replace').strip()}")
        data = result.stdout
        fields = struct.unpack(">25I", data[:100])
        header_size, width, height = fields[0], fields[4], fields[5]
        bits_per_pixel, bytes_per_line, colours = fields[11], fields[12], fields[19]
        if bits_per_pixel not in (24, 32) or fields[7] != 0:
            fail(f"xwd gave {bits_per_pixel} bits per pixel, byte order {fields[7]}")
        step = bits_per_pixel // 8
        start = header_size + 12 * colours
        rows = []
        for y in range(height):
            line = data[start + y * bytes_per_line: start + y * bytes_per_line + step * width]
            # Least significant byte first: blue, green, red (, unused).
            row = bytearray(3 * width)
            row[0::3] = line[2::step]
            row[1::3] = line[1::step]
            row[2::3] = line[0::step]
            rows.append(bytes(row))
        return width, height, rows

    def share_of(self, colour, tolerance=12, size=None):
        """The share of the screen, or of its top left `size` (width, height), sampled every 4th
        pixel, within `tolerance` of `colour`."""
        width, height, rows = self.grab()
        if size:
            width, height = size
        near = total = 0
        for y in range(0, height, 4):
            row = rows[y]
            for x in range(0, width, 4):
                total += 1
                if all(abs(row[3 * x + c] - colour[c]) <= tolerance for c in range(3)):
                    near += 1
        return near / total

    def share_of_row(self, colour, y, left, right, tolerance=12):
        """The share of row `y`'s pixels from `left` to `right` within `tolerance` of `colour`."""
        row = self.grab()[2][y]
        near = sum(1 for x in range(left, right) if all(abs(row[3 * x + c] - colour[c]) <= tolerance for c in range(3)))
        return near / max(1, right - left)

    def save_png(self, path, size=None):
        """The screen, or its top left `size` (width, height), as a PNG file."""
        width, height, rows = self.grab()
        if size:
            width, height = size
            rows = [row[:3 * width] for row in rows[:height]]
        raw = b"".join(b"\x00" + row for row in rows)

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        with open(path, "wb") as png:
            png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                      + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

    def stop(self):
        self.process.terminate()
        self.process.wait()


class Wine:
    """A fresh prefix of the test's own, each window a window of the X server."""

    def __init__(self, work, screen, dpi=96):
        self.prefix = os.path.join(work, "prefix" if dpi == 96 else f"prefix-dpi{dpi}")
        self.screen = screen
        self.environment = {**os.environ, "WINEPREFIX": self.prefix, "DISPLAY": screen.display,
                            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d", "WINEDEBUG": "-all"}
        subprocess.run([os.path.join(SOURCE, "cmake", "wine-prefix"), "--dpi", str(dpi), self.prefix],
                       env=self.environment, check=True)
        self.user = os.environ.get("USER") or "root"
        self.local = os.path.join(self.prefix, "drive_c", "users", self.user, "AppData", "Local")

    def run(self, *arguments):
        subprocess.run([WINE, *arguments], env=self.environment, capture_output=True)
        self.settle()

    def settle(self):
        subprocess.run(["/usr/lib/wine/wineserver", "-w"], env=self.environment)

    def start(self, program, log):
        """Starts `program` (a path of this machine's, or a Windows path such as S:\\...) with the
        window's record switched on and written to its standard error. Wine hands no variable
        named QT_... to a Windows program, so cmd sets them."""
        windows_program = program if re.match(r"[A-Za-z]:\\", program) else \
            "Z:" + os.path.abspath(program).replace("/", "\\")
        settings = "set QT_LOGGING_RULES=tavrel.window.info=true&& set QT_FORCE_STDERR_LOGGING=1&& "
        # From its own folder: cd takes a folder with spaces as it stands, a command does not.
        folder, name = windows_program.rsplit("\\", 1)
        return subprocess.Popen([WINE, "cmd", "/c", f"{settings}cd /d {folder}&& {name}"], env=self.environment,
                                stdout=log, stderr=subprocess.STDOUT)


class Program:
    """tavrel.exe running under Wine, with its record read as it grows."""

    def __init__(self, wine, exe, work, name):
        self.log_path = os.path.join(work, f"{name}.log")
        self.log = open(self.log_path, "w")
        self.process = wine.start(exe, self.log)
        self.screen = wine.screen
        self.seen = 0

    def lines(self):
        with open(self.log_path, errors="replace") as log:
            found = re.findall(r"^tavrel\.window: (.*?)\r?$", log.read(), re.MULTILINE)
        return found

    def expect(self, *wanted):
        """Waits until the record, after what was seen so far, holds `wanted` in order."""
        def found():
            new = self.lines()[self.seen:]
            position = 0
            for i, line in enumerate(new):
                if position < len(wanted) and re.fullmatch(wanted[position], line):
                    position += 1
                    if position == len(wanted):
                        self.seen += i + 1
                        return True
            return False
        wait_for(f"the window to say {list(wanted)} (it said {self.lines()[self.seen:]})", found)

    def main_window(self):
        return wait_for(f'a window titled "{TITLE}"', lambda: self.screen.windows(f"^{re.escape(TITLE)}$"))[0]

    def focus(self):
        self.screen.focus(self.main_window())

    def shows(self, frame):
        colour = colour_of(frame)
        share = wait_for(f"frame {frame}'s picture {colour} on the screen",
                         lambda: (lambda s: s if s > 0.15 else 0)(self.screen.share_of(colour)))
        return share

    def close_asking(self, answer):
        self.focus()
        self.screen.run("xdotool", "key", "alt+F4")
        box = wait_for("the close question", lambda: self.screen.windows("^Confirm$"))[0]
        self.screen.focus(box)
        self.screen.key(answer)


def write_frames(folder, work):
    os.makedirs(folder, exist_ok=True)
    for frame in range(FRAMES):
        ppm = os.path.join(work, "frame.ppm")
        with open(ppm, "wb") as picture:
            picture.write(b"P6 64 48 255\n" + bytes(colour_of(frame)) * (64 * 48))
        with open(os.path.join(folder, f"picture{frame}.jpg"), "wb") as jpeg:
            subprocess.run(["cjpeg", "-quality", "95", ppm], stdout=jpeg, check=True)
    with open(os.path.join(folder, "picture-1.jpg"), "w") as text:
        text.write("picture minus one is text\n")


def drive_keys(program, screen, numlock, names):
    """Keypad 6, 6, 4, then 0 (play) and the decimal point (pause), in one Num Lock state.
    `names` are the keys' names as the window records them."""
    if screen.numlock_on() != numlock:
        screen.key(NUM_LOCK)
        wait_for(f"Num Lock {'on' if numlock else 'off'}", lambda: screen.numlock_on() == numlock)
    state = "on" if numlock else "off"
    program.focus()
    start = int(program.current)
    for key, step in (("6", 1), ("6", 1), ("4", -1)):
        screen.key(KEYPAD[key])
        program.current += step
        program.expect(f"keypad: {names[key]}", f"Show: {program.current}", f"Play: {program.current + 1}")
        program.shows(program.current)
    passed(f"Num Lock {state}: keypad 6, 6, 4 step from frame {start} to {program.current}, counters and picture follow")

    screen.key(KEYPAD["0"])
    program.expect(f"keypad: {names['0']}", f"Show: {program.current + 1}", f"Show: {program.current + 2}",
                   f"Show: {program.current + 3}")
    screen.key(KEYPAD["decimal"])
    program.expect(f"keypad: {names['decimal']}")
    # The pause runs in the key's own handler: whatever the last tick showed stays, and no
    # frame follows for the time of a dozen ticks.
    shown = [int(line[6:]) for line in program.lines() if line.startswith("Show: ")]
    program.current = shown[-1]
    time.sleep(0.5)
    after = [line for line in program.lines() if line.startswith("Show: ")]
    if len(after) != len(shown):
        fail(f"Num Lock {state}: the play went on after the decimal point ({after[-1]})")
    program.seen = len(program.lines())
    if program.current < FRAMES:
        program.shows(program.current)
    passed(f"Num Lock {state}: keypad 0 plays, the decimal point pauses at frame {program.current}")


def tree_keys(program, screen):
    """Typing a name's start selects its row, as in Windows' tree view; the keypad's - and +
    close and open the row, which the row that Down goes to shows."""
    program.focus()
    screen.run("xdotool", "key", "--delay", "30", *TYPED)
    program.expect(re.escape("row: 2021\\2021-c01"))
    screen.key(KEYPAD["minus"])
    screen.key(DOWN)
    program.expect(re.escape("row: 2021\\2021-c02"))
    screen.key(UP)
    program.expect(re.escape("row: 2021\\2021-c01"))
    screen.key(KEYPAD["plus"])
    screen.key(DOWN)
    program.expect(re.escape("row: 2021\\2021-c01\\2021-c01-r001"))
    passed("the tree: 2021-c01 typed (its - from the main rows) selects the row 2021\\2021-c01, the keypad's - "
           "closes it and + opens it")


def real_window(zip_path, work, screen):
    wine = Wine(work, screen)
    folder = os.path.join(work, PORTABLE)
    with zipfile.ZipFile(zip_path) as archive:
        archive.extractall(folder)
    top = os.path.join(folder, os.listdir(folder)[0])
    write_frames(os.path.join(top, "temp"), work)
    for folder in LIBRARY:
        os.makedirs(os.path.join(top, "save", folder))

    program = Program(wine, os.path.join(top, "tavrel.exe"), work, "portable")
    window = program.main_window()
    title = screen.run("xdotool", "getwindowname", window)
    if title != TITLE:
        fail(f'the title is "{title}"')
    passed(f'the window is titled "{title}", started from a folder named {PORTABLE!r}')
    wait_for("the black display", lambda: screen.share_of((0, 0, 0), 4) > 0.15)
    program.expect(f"library read: {LIBRARY_FOLDERS} folders")
    program.current = 0

    drive_keys(program, screen, True, {"6": "6", "4": "4", "0": "0", "decimal": "."})
    drive_keys(program, screen, False, {"6": "Right", "4": "Left", "0": "Ins", "decimal": "Del"})
    tree_keys(program, screen)

    # Keypad 1 goes to the first frame, 0; keypad 4 then onto picture-1.jpg, which is text.
    program.focus()
    screen.key(KEYPAD["1"])
    program.expect("Show: 0")
    screen.key(KEYPAD["4"])
    program.expect("Show: -1", "Play: 0", r"error box: .*")
    error = program.lines()[program.seen - 1]
    path = error[len("error box: "):].split(": ")[0]
    if not re.fullmatch(r"[A-Z]:\\[^/]*\\temp\\picture-1\.jpg", path):
        fail(f"the error box names {path!r}, not the file in Windows form")
    box = wait_for("the error box", lambda: screen.windows("^Tavrel$"))[0]
    program.shows(0)
    passed(f"a frame that is not a JPEG: the error box says {error[len('error box: '):]!r}, frame 0 stays on show")
    screen.focus(box)
    screen.key("Return")
    wait_for("the error box to close", lambda: not screen.windows("^Tavrel$"))

    program.close_asking("Escape")
    program.expect("close: kept open")
    wait_for("the close question to close", lambda: not screen.windows("^Confirm$"))
    if program.process.poll() is not None:
        fail("the program ended after No")
    program.main_window()
    passed("the close question: Escape answers No and the program runs on")

    program.close_asking("Return")
    program.expect("close: allowed")
    code = wait_for("the program to end", lambda: (lambda c: ("ended", c) if c is not None else None)(program.process.poll()))[1]
    if code != 0:
        fail(f"the program ended with {code}")
    passed("the close question: Enter answers Yes and the program ends")
    wine.settle()
    return wine


def lay_demo(top, wine):
    """The users' README's way to the demo clips from the zip: tavrel-makedemo --force ."""
    started = time.monotonic()
    # Its output goes through a file: Wine's background processes, started with it, would
    # hold a pipe open.
    output = os.path.join(os.path.dirname(top), "makedemo.log")
    with open(output, "w") as log:
        result = subprocess.run([WINE, "cmd", "/c", "tavrel-makedemo.exe --force ."], cwd=top, env=wine.environment,
                                stdout=log, stderr=subprocess.STDOUT)
    wine.settle()
    took = time.monotonic() - started
    missing = [name for name in DEMO_FILES if not os.path.isfile(os.path.join(top, name))]
    if result.returncode != 0 or missing:
        with open(output, errors="replace") as log:
            fail(f"the zip's tavrel-makedemo --force . ended with {result.returncode}, without {missing}: "
                 f"{log.read().strip()}")
    passed(f"the zip's tavrel-makedemo lays the demo clips into its save\\ ({took:.0f} s)")


def first_start(top, work, path):
    """What a user sees on the first start with the demo clips laid, in a desktop of Wine's own,
    which frames windows as Windows does (on the bare X server they have no frame), at
    Windows's scales of 100 %, 150 % and 200 %."""
    screen = Screen(work, "2560x1600")
    try:
        for scale in (100, 150, 200):
            wine = Wine(work, screen, dpi=96 * scale // 100)
            if scale == 100:
                lay_demo(top, wine)
            size = (1100 * scale // 100, 800 * scale // 100)
            shot = path if scale == 100 else re.sub(r"(\.png)?$", f"-{scale}.png", path, count=1)
            desktop = subprocess.Popen([WINE, "explorer", f"/desktop=Tavrel,{size[0]}x{size[1]}",
                                        os.path.join(top, "tavrel.exe")],
                                       env=wine.environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # The window's light grey face, then a moment for the rest of it.
            wait_for(f"the program in Wine's desktop at {scale} %",
                     lambda: screen.share_of((240, 240, 240), 12, size) > 0.15)
            time.sleep(2)
            screen.save_png(shot, size)
            subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=wine.environment)
            desktop.wait()
            print(f"first start at {scale} %: {shot}", flush=True)
    finally:
        screen.stop()


def placement(program):
    """Where the window says it was placed: its frame, its client area and the screen's
    available area as (x, y, width, height) in the layout's pixels, and the scale."""
    program.expect(r"placed: .*")
    numbers = [float(n) for n in re.findall(r"-?\d+(?:\.\d+)?", program.lines()[program.seen - 1])]
    frame, client, available = (tuple(numbers[i:i + 4]) for i in (0, 4, 8))
    return frame, client, available, numbers[12]


def changed_below(before, after, top):
    """The box (left, top, right, bottom) of the pixels that differ between two grabs of the
    screen from row `top` down, or None."""
    width, height = before[0], before[1]
    box = None
    for y in range(top, height):
        if before[2][y] == after[2][y]:
            continue
        xs = [x for x in range(width) if before[2][y][3 * x:3 * x + 3] != after[2][y][3 * x:3 * x + 3]]
        box = (min(xs), y, max(xs), y) if box is None else (min(box[0], xs[0]), box[1], max(box[2], xs[-1]), y)
    return box


def small_screen(top, work):
    """The first start on a laptop's screen of 1280 x 720 at Windows's 100 %, 150 % and 200 %,
    where the window as laid out does not fit: Wine's desktop as large as the screen, which
    frames windows as Windows does. The whole frame inside it, its title bar drawn, and File >
    Load opened with the mouse where the window shows them."""
    screen = Screen(work, "1280x720")
    try:
        for scale in (100, 150, 200):
            wine = Wine(work, screen, dpi=96 * scale // 100)
            for key, name, value in (("Explorer", "Desktop", "Default"), ("Explorer\\Desktops", "Default", "1280x720")):
                wine.run("reg", "add", f"HKCU\\Software\\Wine\\{key}", "/v", name, "/d", value, "/f")
            program = Program(wine, os.path.join(top, "tavrel.exe"), work, f"small-screen-{scale}")
            frame, client, available, factor = placement(program)

            def pixels(value):
                return int(round(value * factor))

            whole = (pixels(frame[0]), pixels(frame[1]), pixels(frame[0] + frame[2]), pixels(frame[1] + frame[3]))
            if whole[0] < 0 or whole[1] < 0 or whole[2] > 1280 or whole[3] > 720:
                fail(f"at {scale} %, the frame is at {whole} (left, top, right, bottom) on a screen of 1280 x 720")
            if not (available[0] <= frame[0] and available[1] <= frame[1] and frame[0] + frame[2] <= available[0] + available[2]
                    and frame[1] + frame[3] <= available[1] + available[3]):
                fail(f"at {scale} %, the frame {frame} reaches beyond the available area {available}")
            # Half way down from the frame's top to the client area's, once the window is drawn.
            title_row = pixels((frame[1] + client[1]) / 2)
            wait_for(f"at {scale} %, the title bar in row {title_row}",
                     lambda: screen.share_of_row(CAPTION, title_row, pixels(frame[0] + 30), pixels(frame[0] + frame[2] - 80)) > 0.5)
            # The border's outer lines below the client area and left of it, on the screen.
            _, height, rows = screen.grab()
            middle_x, middle_y = pixels(client[0] + client[2] / 2), pixels(client[1] + client[3] / 2)
            below = [tuple(rows[y][3 * middle_x:3 * middle_x + 3]) for y in range(pixels(client[1] + client[3]), height)]
            left = [tuple(rows[middle_y][3 * x:3 * x + 3]) for x in range(pixels(client[0]))]
            if BORDER_DARK not in below or BORDER_LIGHT not in left:
                fail(f"at {scale} %, the window's border is not all on the screen: below the client area {below}, "
                     f"left of it {left[-8:]}")

            before = screen.grab()
            screen.run("xdotool", "mousemove", str(pixels(client[0] + 12)), str(pixels(client[1] + 9)), "click", "1")
            # The menu below the menu bar, once it has stopped growing.
            seen = [None]

            def menu():
                box = changed_below(before, screen.grab(), pixels(client[1] + 15))
                steady = box is not None and box == seen[0]
                seen[0] = box
                return box if steady else None
            left, menu_top, right, bottom = wait_for("the File menu", menu)
            # Load is the second of its four entries.
            screen.run("xdotool", "mousemove", str((left + right) // 2), str(menu_top + (bottom - menu_top + 1) * 3 // 8),
                       "click", "1")
            program.expect(r"folder dialog: .*")
            passed(f"at {scale} % on 1280 x 720: the frame at {whole[:2]}, {whole[2] - whole[0]} x {whole[3] - whole[1]}, "
                   "title bar on the screen, File > Load opened with the mouse")
            subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=wine.environment)
            program.process.wait()
    finally:
        screen.stop()


def installer(installer_path, work, wine, screen):
    wine.run(installer_path, "/S")
    folder = os.path.join(wine.local, "Programs", "Tavrel")
    exe = os.path.join(folder, "tavrel.exe")
    if not os.path.isfile(exe):
        fail(f"no {exe} after the silent install")
    programs = os.path.join(wine.prefix, "drive_c", "users", wine.user, "AppData", "Roaming", "Microsoft", "Windows",
                            "Start Menu", "Programs", "Tavrel")
    shortcut = os.path.join(programs, "Tavrel.lnk")
    if not os.path.isfile(shortcut):
        fail(f"no Start-menu shortcut {shortcut}")
    for needed in ["save", "temp", os.path.join("platforms", "qwindows.dll"), "Uninstall.exe", "tavrel-makedemo.exe",
                   *DEMO_FILES]:
        if not os.path.exists(os.path.join(folder, needed)):
            fail(f"the install has no {needed}")
    if os.listdir(os.path.join(folder, "temp")):
        fail(f"the install's temp\\ holds {os.listdir(os.path.join(folder, 'temp'))}")
    demo = sum(len(files) for _, _, files in os.walk(os.path.join(folder, "save")))
    passed(f"the installer installs for the user without asking: the program, the {demo} files of the demo clips "
           "in save\\, an empty temp\\ and a Start-menu shortcut")

    program = Program(wine, exe, work, "installed")
    program.main_window()
    program.close_asking("Return")
    program.expect("close: allowed")
    wait_for("the installed program to end", lambda: program.process.poll() is not None)
    passed("the installed program starts and ends")

    clip = os.path.join(folder, "save", "run1")
    write_frames(clip, work)
    wine.run(os.path.join(folder, "Uninstall.exe"), "/S")
    wait_for("the uninstaller to remove the program", lambda: not os.path.exists(exe))
    left = sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, files in os.walk(folder) for f in files)
    if any(not name.startswith("save" + os.sep) for name in left):
        fail(f"the uninstaller left {[name for name in left if not name.startswith('save' + os.sep)]}")
    user = [name for name in left if name.startswith(os.path.join("save", "run1"))]
    if len(user) != FRAMES + 1 or len(left) != demo + len(user):
        fail(f"the uninstaller did not leave the clips alone: {len(user)} of the user's, {len(left) - len(user)} "
             f"of the demo's {demo}")
    if os.path.exists(programs):
        fail("the uninstaller left the Start-menu shortcut")
    passed(f"the uninstaller removes the program and the shortcut, and keeps the {len(left)} files of the clips in "
           "save\\, the demo's and the user's")


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    zip_path, installer_path = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    screenshot = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    work = tempfile.mkdtemp(prefix="tavrel-wine-")
    screen = Screen(work)
    try:
        wine = real_window(zip_path, work, screen)
        installer(installer_path, work, wine, screen)
        # Its Wine stays with the screen it was started on.
        subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=wine.environment)
        top = os.path.join(work, PORTABLE, os.listdir(os.path.join(work, PORTABLE))[0])
        if screenshot:
            first_start(top, work, screenshot)
        small_screen(top, work)
    finally:
        for prefix in os.listdir(work):
            if prefix.startswith("prefix") and not prefix.endswith(".lock"):
                subprocess.run(["/usr/lib/wine/wineserver", "-k"], env={**os.environ, "WINEPREFIX": os.path.join(work, prefix)})
        screen.stop()
    shutil.rmtree(work, ignore_errors=True)
    print(f"all {checks} checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
