"""Checks the daemon's screen shots: each (but those taken between two pictures) shows one
of the table's pictures upright (its colour at the centre, its darker band across the
middle, not down it, its white square in the top left corner and in no other) on black, with
a caption of its long name just above it; together they show every picture of the table."""
import sys

from PIL import Image

table, shots = sys.argv[1], sys.argv[2:]
colours = {}
for line in open(table, encoding="utf-8"):
    if line.strip():
        name, _, colour = line.strip().split("|")
        colours[tuple(int(v) for v in colour.split(","))] = name


def near(a, b, slack=24):
    return all(abs(x - y) <= slack for x, y in zip(a, b))


seen, failed = set(), False
for shot in shots:
    image = Image.open(shot).convert("RGB")
    w, h = image.size
    left, top = (w - 320) // 2, (h - 240) // 2
    centre_above_band = image.getpixel((w // 2, top + 60))
    match = [name for colour, name in colours.items() if near(colour, centre_above_band)]
    if centre_above_band == (0, 0, 0):
        print(f"{shot}: between two pictures")
        continue
    if not match:
        print(f"{shot}: the centre shows {centre_above_band}, none of the pictures")
        failed = True
        continue
    seen.add(match[0])
    band = image.getpixel((left + 20, top + 120))
    side = image.getpixel((w // 2, top + 200))
    if near(band, centre_above_band, 10) or not near(side, centre_above_band):
        print(f"{shot}: {match[0]} is not shown upright (band {band}, below it {side})")
        failed = True
    right, bottom = left + 319, top + 239
    corners = [(left + 28, top + 28), (right - 28, top + 28), (left + 28, bottom - 28),
               (right - 28, bottom - 28)]
    white = [min(image.getpixel(c)) > 220 for c in corners]
    if white != [True, False, False, False]:
        print(f"{shot}: {match[0]} is turned or mirrored (white corners: {white})")
        failed = True
    if image.getpixel((left - 20, h // 2)) != (0, 0, 0):
        print(f"{shot}: the screen around the picture is not black")
        failed = True
    # The caption: white text in the rows above the picture, as wide as the long path
    # needs (at least 5.5 pixels a character; the 8.3 path would need less than half).
    columns = [x for x in range(0, w)
               if any(min(image.getpixel((x, y))) > 200 for y in range(max(0, top - 20), top))]
    extent = columns[-1] - columns[0] + 1 if columns else 0
    shown = "P:\\pictures\\" + match[0].replace("/", "\\")
    if extent < 5.5 * len(shown):
        print(f"{shot}: the caption above {match[0]} is {extent} pixels wide, too narrow "
              f"for {len(shown)} characters of its long name")
        failed = True
    else:
        print(f"{shot}: {match[0]} with a caption {extent} pixels wide")
missing = set(colours.values()) - seen
if missing:
    print(f"never shown: {sorted(missing)}")
    failed = True
sys.exit(1 if failed else 0)
