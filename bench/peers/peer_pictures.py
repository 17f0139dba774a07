"""The pictures the peers are measured on, and what a screenshot shows of them.

  peer_pictures.py make FOLDER COUNT WIDTH HEIGHT   COUNT camera-sized JPEGs, each a colour of
                                                    its own under grain (so each file is the
                                                    size a camera writes), and one picture per
                                                    format in FOLDER/formats/<FORMAT>
  peer_pictures.py find SHOT.png FIRST LAST [LEFT RIGHT]
                                                    the number (FIRST to LAST) of the picture
                                                    that covers most of the screenshot (or of
                                                    the part from LEFT to RIGHT), or "none"

The colours are a grid of the RGB cube, far enough apart that a block of the screenshot,
averaged over its grain, is told apart from every other; black and greys (the empty screen,
the hacks' checkerboard while they load) are none of them. The format pictures take the
colours after the camera pictures'."""
import multiprocessing
import os
import subprocess
import sys

from PIL import Image, ImageChops

LEVELS = (40, 80, 120, 160, 200, 240)
FORMATS = ("JPEG", "PNG", "WebP", "TIFF", "GIF", "HEIC", "AVIF")


def palette():
    colours = [(r, g, b) for r in LEVELS for g in LEVELS for b in LEVELS]
    return [c for c in colours if not c[0] == c[1] == c[2]]  # 210


def camera_picture(job):
    folder, n, width, height = job
    grain = Image.effect_noise((width, height), 24).convert("RGB")
    base = Image.new("RGB", (width, height), palette()[n])
    picture = ImageChops.add(base, grain, scale=1.0, offset=-128)
    picture.save(os.path.join(folder, "camera", "DSC_%04d.jpg" % n), quality=92)


def make(folder, count, width, height):
    colours = palette()
    if count + len(FORMATS) > len(colours):
        sys.exit("at most %d pictures" % (len(colours) - len(FORMATS)))
    os.makedirs(os.path.join(folder, "camera"), exist_ok=True)
    with multiprocessing.Pool(4) as pool:
        pool.map(camera_picture, [(folder, n, width, height) for n in range(count)])
    small = Image.effect_noise((1600, 1200), 24).convert("RGB")
    for i, name in enumerate(FORMATS):
        target = os.path.join(folder, "formats", name)
        os.makedirs(target, exist_ok=True)
        colour = colours[count + i]
        picture = ImageChops.add(Image.new("RGB", small.size, colour), small, 1.0, -128)
        base = os.path.join(target, "picture")
        if name in ("HEIC", "AVIF"):
            picture.save(base + ".png")
            flags = ["-A"] if name == "AVIF" else []
            out = base + (".avif" if name == "AVIF" else ".heic")
            subprocess.run(["heif-enc", *flags, "-q", "80", "-o", out, base + ".png"],
                           check=True, stdout=subprocess.DEVNULL)
            os.remove(base + ".png")
        elif name == "GIF":
            Image.new("RGB", small.size, colour).save(base + ".gif")
        else:
            extension = {"JPEG": ".jpg", "PNG": ".png", "WebP": ".webp", "TIFF": ".tif"}[name]
            picture.save(base + extension)


def find(shot, first, last, left=None, right=None):
    image = Image.open(shot).convert("RGB")
    if left is not None:
        image = image.crop((left, 0, right, image.height))
    blocks = image.resize((max(1, image.width // 20), max(1, image.height // 20)), Image.BOX)
    colours = palette()
    votes = {}
    for pixel in blocks.getdata():
        # The grid's nearest colour, when the block is that close to it in every channel.
        steps = [round((v - LEVELS[0]) / (LEVELS[1] - LEVELS[0])) for v in pixel]
        if all(0 <= s < len(LEVELS) and abs(v - LEVELS[s]) <= 14 for s, v in zip(steps, pixel)):
            colour = tuple(LEVELS[s] for s in steps)
            if colour[0] == colour[1] == colour[2]:
                continue
            n = colours.index(colour)
            if first <= n <= last:
                votes[n] = votes.get(n, 0) + 1
    # A picture counts once it covers a twentieth of the screen (photopile's and carousel's
    # pictures are small and framed).
    enough = max(1, blocks.width * blocks.height // 20)
    shown = [n for n, v in votes.items() if v >= enough]
    print(max(shown, key=votes.get) if shown else "none")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
    else:
        find(sys.argv[2], *[int(a) for a in sys.argv[3:]])
