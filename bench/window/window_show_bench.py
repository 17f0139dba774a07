#!/usr/bin/python3
"""The show as a person sees it, in a real window on a virtual X server, beside feh.

Three figures, each timed on the real clock from the screen itself (the server keeps its
frame in a file, read every few milliseconds):
  - the first picture of a folder of 20,000 pictures that was never catalogued: from the
    start of the program to the first lit pixel, the saver and feh in the same rounds;
  - how well SlideTime is kept: the times between the changes of the screen over a show of
    distinct pictures, without transitions, against the slide time asked for;
  - the steady show at 1920x1080 of 12-megapixel JPEGs every 5 seconds, with the saver's
    transitions: CPU seconds per hour and peak resident memory, the saver and feh each
    shown the same folder for the same time.
Each goal is printed as GOAL MET or GOAL MISSED with its figure. WINHOST_BENCH_SMALL=1 runs
a small size (2,000 pictures, short shows; the figures then say little).
Usage: window_show_bench.py <lumisca> <work folder>
"""
import mmap
import os
import shutil
import statistics
import struct
import subprocess
import sys
import time

SMALL = bool(os.environ.get("WINHOST_BENCH_SMALL"))
WIDTH, HEIGHT = 1920, 1080


def fail_skip(why):
    print(why + ": skipped")
    sys.exit(77)


class Screen:
    """The virtual server and its frame, read straight from the file it keeps it in."""

    def __init__(self, work):
        self.dir = os.path.join(work, "fb")
        os.makedirs(self.dir, exist_ok=True)
        rfd, wfd = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{WIDTH}x{HEIGHT}x24",
             "-fbdir", self.dir, "-br", "-nolisten", "tcp"],
            pass_fds=(wfd,), stderr=subprocess.DEVNULL)
        os.close(wfd)
        number = os.read(rfd, 32).decode().strip()
        os.close(rfd)
        if not number:
            fail_skip("Xvfb did not start")
        self.display = ":" + number
        with open(os.path.join(self.dir, "Xvfb_screen0"), "rb") as f:
            self.map = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
        header = struct.unpack(">25I", self.map[:100])
        self.stride = header[12]
        self.offset = header[0] + header[19] * 12  # the header, then the colour map
        # Every 24th pixel of every 24th row: enough to see any picture, cheap to read.
        self.rows = [self.offset + y * self.stride for y in range(0, HEIGHT, 24)]

    def sample(self):
        m = self.map
        return b"".join(m[r + c:r + self.stride:96] for r in self.rows for c in range(3))

    def clear(self):
        # The server's root is black (-br); this puts it back after a program that painted it.
        if shutil.which("xsetroot"):
            subprocess.run(["xsetroot", "-display", self.display, "-solid", "black"],
                           stderr=subprocess.DEVNULL)

    def close(self):
        self.map.close()
        self.server.kill()
        self.server.wait()


def lit(sample):
    return sample.count(0) < len(sample) - 16  # a few stray bits are not a picture


def bmp(width, height, colour):
    row = bytes(colour[::-1]) * width
    row += b"\0" * ((4 - len(row) % 4) % 4)
    image = row * height
    head = b"BM" + struct.pack("<IHHI", 54 + len(image), 0, 0, 54)
    head += struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    return head + image


def environment(screen, prefix):
    env = dict(os.environ)
    env.update(DISPLAY=screen.display, WINHOST_DESKTOP="window", WINHOST_PREFIX=prefix)
    for name in ("WINHOST_SCRIPT", "WINHOST_LOG", "WINHOST_SNAPSHOT"):
        env.pop(name, None)
    return env


def fresh_prefix(work, name):
    prefix = os.path.join(work, name)
    shutil.rmtree(prefix, ignore_errors=True)
    os.makedirs(prefix)
    return prefix


def stop(process):
    process.kill()
    process.wait()


def first_lit(screen, command, env, limit=30.0):
    screen.clear()
    time.sleep(0.3)
    begin = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    seen = None
    while time.monotonic() - begin < limit and process.poll() is None:
        if lit(screen.sample()):
            seen = time.monotonic() - begin
            break
        time.sleep(0.002)
    stop(process)
    return seen


def first_picture(screen, lumisca, work):
    count = 2000 if SMALL else 20000
    folder = os.path.join(work, "many")
    if not os.path.isdir(folder) or len(os.listdir(folder)) != count:
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        first = os.path.join(folder, "P00000.BMP")
        with open(first, "wb") as f:
            f.write(bmp(640, 480, (200, 120, 40)))
        for i in range(1, count):
            os.link(first, os.path.join(folder, f"P{i:05d}.BMP"))
    ours, feh = [], []
    for _ in range(1 if SMALL else 3):
        env = environment(screen, fresh_prefix(work, "prefix-first"))  # no catalog yet
        ours.append(first_lit(screen, [lumisca, "--pictures", folder, "/s"], env))
        if shutil.which("feh"):
            feh.append(first_lit(screen, ["feh", "-F", folder], env))
    ok = [t for t in ours if t is not None]
    print(f"first picture of {count} pictures, no catalog: lumisca "
          + " ".join(f"{t:.3f}" if t else "none" for t in ours) + " s; feh "
          + " ".join(f"{t:.3f}" if t else "none" for t in feh) + " s")
    best = statistics.median(ok) if len(ok) == len(ours) else float("inf")
    goals.append(("first picture of a 20,000-picture folder without a catalog, s", best, 0.5))
    if feh and all(feh):
        print(f"  ratio over feh (medians): {best / statistics.median(feh):.2f}")


def slide_time(screen, lumisca, work):
    slide = 2
    changes = 4 if SMALL else 8
    folder = os.path.join(work, "distinct")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    colours = [(200, 40, 40), (40, 200, 40), (40, 40, 200), (200, 200, 40), (40, 200, 200),
               (200, 40, 200)]
    for i, colour in enumerate(colours):
        with open(os.path.join(folder, f"S{i}.BMP"), "wb") as f:
            f.write(bmp(800, 600, colour))
    env = environment(screen, fresh_prefix(work, "prefix-slide"))
    screen.clear()
    time.sleep(0.3)
    process = subprocess.Popen(
        [lumisca, "--pictures", folder, "--slide-time", str(slide), "--no-transitions",
         "--order", "sequence", "--no-file-names", "/s"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # A picture's end: the first change of the screen after it was still for a while (a
    # picture may be taken down and put up in more than one step). The first picture's
    # arrival is not one: the times between the ends are the show's pace.
    times, last, changed, shown = [], screen.sample(), 0.0, False
    begin = time.monotonic()
    while len(times) < changes + 1 and time.monotonic() - begin < slide * (changes + 4):
        now, at = screen.sample(), time.monotonic()
        if now != last:
            if shown and at - changed > 0.5:
                times.append(at)
            shown = shown or lit(now)
            changed = at
        if os.environ.get("WINDOW_BENCH_TRACE") and now != last:
            print(f"  change at {at - begin:.3f} s lit={lit(now)}")
        last = now
        time.sleep(0.002)
    stop(process)
    gaps = [b - a for a, b in zip(times, times[1:])]
    if not gaps:
        print("slide time: no change of picture seen")
        goals.append(("SlideTime kept, largest error %", float("inf"), 5.0))
        return
    worst = max(abs(g - slide) / slide * 100 for g in gaps)
    print(f"slide time {slide} s: gaps " + " ".join(f"{g:.3f}" for g in gaps)
          + f" s; largest error {worst:.1f} %")
    goals.append(("SlideTime kept, largest error %", worst, 5.0))


def cpu_and_peak(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    cpu = (int(fields[11]) + int(fields[12])) / ticks  # utime, stime of every thread
    peak = 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                peak = int(line.split()[1]) / 1024
    return cpu, peak


def steady(screen, command, env, seconds):
    screen.clear()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    time.sleep(seconds)
    if process.poll() is not None:
        return None
    cpu, peak = cpu_and_peak(process.pid)
    stop(process)
    return cpu / seconds * 3600, peak


def photos(work):
    folder = os.path.join(work, "photos")
    if os.path.isdir(folder) and len(os.listdir(folder)) == 4:
        return folder
    from PIL import Image, ImageDraw
    os.makedirs(folder, exist_ok=True)
    for i in range(4):
        noise = Image.effect_noise((4000, 3000), 40 + 10 * i).convert("RGB")
        picture = Image.new("RGB", (4000, 3000))
        draw = ImageDraw.Draw(picture)
        for x in range(0, 4000, 8):
            draw.line([(x, 0), (x, 2999)], fill=(x * 255 // 4000, 90 + 40 * i, 255 - x * 255 // 4000))
        Image.blend(picture, noise, 0.35).save(os.path.join(folder, f"PHOTO{i}.JPG"), quality=90)
    return folder


def steady_show(screen, lumisca, work):
    seconds = 12 if SMALL else 60
    try:
        folder = photos(work)
    except ImportError:
        print("Pillow is not installed: the steady show is not measured")
        return
    env = environment(screen, fresh_prefix(work, "prefix-steady"))
    ours = steady(screen, [lumisca, "--pictures", folder, "--slide-time", "5", "--transitions",
                           "/s"], env, seconds)
    feh = steady(screen, ["feh", "-F", "-D", "5", folder], env, seconds) \
        if shutil.which("feh") else None
    if not ours:
        print("steady show: the saver ended early")
        goals.append(("steady show CPU per hour over feh's", float("inf"), 1.5))
        return
    print(f"steady show {seconds} s: lumisca {ours[0]:.0f} CPU-s/h, peak {ours[1]:.0f} MiB"
          + (f"; feh {feh[0]:.0f} CPU-s/h, peak {feh[1]:.0f} MiB" if feh else ""))
    if feh:
        goals.append(("steady show CPU per hour over feh's", ours[0] / feh[0], 1.5))
        goals.append(("steady show peak RSS over feh's", ours[1] / feh[1], 1.5))


goals = []


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    lumisca, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not shutil.which("Xvfb"):
        fail_skip("Xvfb is not installed")
    os.makedirs(work, exist_ok=True)
    screen = Screen(work)
    try:
        first_picture(screen, lumisca, work)
        slide_time(screen, lumisca, work)
        steady_show(screen, lumisca, work)
    finally:
        screen.close()
    print(f"load: {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} {os.getloadavg()[2]:.2f}")
    print()
    for what, figure, bound in goals:
        met = figure <= bound
        print(f"GOAL {'MET   ' if met else 'MISSED'}  {what}: {figure:.3f} (goal <= {bound:.2f})"
              + (" [small size]" if SMALL else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
