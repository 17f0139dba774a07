#!/usr/bin/python3
"""What the saver's snapshots show, read by Pillow.

  screen_tool.py stats PNG...
      one line per snapshot: "NONBLACK YELLOW POINTS OTHER TOP BOTTOM", where NONBLACK counts
      the pixels that are not black, YELLOW the notice's yellow (255, 255, 0) pixels, POINTS
      the pixels in one of the idle pattern's colours (yellow among them), OTHER the rest,
      and TOP and BOTTOM the first and last row holding yellow (-1 -1 without any)
  screen_tool.py match REFERENCE... -- PNG...
      one line per snapshot: the index of the reference picture (any file Pillow reads, image
      packs too) that it shows, and the size of what it shows: "INDEX WIDTH HEIGHT". The screen's
      non-black part is compared with each reference resized to it, and the closest one
      within a mean difference of 24 per channel is taken; -1 for a black screen, -2 when it
      shows none of them
  screen_tool.py unlike RED GREEN BLUE PNG...
      one line per snapshot: the box around every pixel of another colour,
      "LEFT TOP RIGHT BOTTOM" (right and bottom exclusive), or "-1 -1 -1 -1" without any
  screen_tool.py centres PNG...
      one line per snapshot: the colour at its centre, "RED GREEN BLUE"
  screen_tool.py pixel X Y PNG...
      one line per snapshot: the colour at (X, Y), "RED GREEN BLUE"
"""
import sys

from PIL import Image, ImageChops, ImageStat

POINT_COLOURS = {(255, 255, 255), (255, 0, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255),
                 (0, 255, 0), (255, 0, 255)}
YELLOW = (255, 255, 0)


def stats(path):
    screen = Image.open(path).convert("RGB")
    nonblack = yellow = points = other = 0
    for count, colour in screen.getcolors(screen.width * screen.height):
        if colour == (0, 0, 0):
            continue
        nonblack += count
        if colour == YELLOW:
            yellow += count
        if colour in POINT_COLOURS:
            points += count
        else:
            other += count
    top = bottom = -1
    if yellow:
        red, green, blue = screen.split()
        full = [channel.point(lambda v: 255 if v == 255 else 0) for channel in (red, green)]
        mask = ImageChops.multiply(ImageChops.multiply(full[0], full[1]),
                                   blue.point(lambda v: 255 if v == 0 else 0))
        box = mask.getbbox()
        top, bottom = box[1], box[3] - 1
    return f"{nonblack} {yellow} {points} {other} {top} {bottom}"


def reference(path):
    picture = Image.open(path)
    # Pillow's image-pack reader marks portrait packs for a turn that its own loading step
    # cannot make; the turn is made here instead, a quarter turn anticlockwise for 90.
    turn = getattr(picture, "tile_post_rotate", None)
    if turn:
        picture.tile_post_rotate = None
        picture = picture.convert("RGB").rotate(turn, expand=True)
    return picture.convert("RGB")


def match(path, pictures):
    screen = Image.open(path).convert("RGB")
    box = screen.getbbox()
    if box is None:
        return "-1 0 0"
    shown = screen.crop(box)
    best, best_difference = -2, 24.0
    for index, picture in enumerate(pictures):
        picture = picture.resize(shown.size, Image.Resampling.BOX)
        difference = sum(ImageStat.Stat(ImageChops.difference(shown, picture)).mean) / 3
        if difference < best_difference:
            best, best_difference = index, difference
    return f"{best} {shown.width} {shown.height}"


def main(argv):
    if argv[1] == "stats":
        for path in argv[2:]:
            print(stats(path))
        return 0
    if argv[1] == "match":
        split = argv.index("--")
        pictures = [reference(file) for file in argv[2:split]]
        for path in argv[split + 1:]:
            print(match(path, pictures))
        return 0
    if argv[1] == "unlike":
        colour = tuple(int(v) for v in argv[2:5])
        for path in argv[5:]:
            screen = Image.open(path).convert("RGB")
            flat = Image.new("RGB", screen.size, colour)
            box = ImageChops.difference(screen, flat).getbbox()
            print("%d %d %d %d" % (box if box else (-1, -1, -1, -1)))
        return 0
    if argv[1] == "pixel":
        for path in argv[4:]:
            screen = Image.open(path).convert("RGB")
            print("%d %d %d" % screen.getpixel((int(argv[2]), int(argv[3]))))
        return 0
    if argv[1] == "centres":
        for path in argv[2:]:
            screen = Image.open(path).convert("RGB")
            print("%d %d %d" % screen.getpixel((screen.width // 2, screen.height // 2)))
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
