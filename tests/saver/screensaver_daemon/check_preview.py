"""Checks a screen shot of the preview: what is not black is one picture of the table,
scaled to half its size (the show of a screen twice the window's size)."""
import sys

from PIL import Image

table, shot = sys.argv[1], sys.argv[2]
colours = [tuple(int(v) for v in line.strip().split("|")[2].split(","))
           for line in open(table, encoding="utf-8") if line.strip()]
image = Image.open(shot).convert("RGB")
box = image.point(lambda v: 255 if v > 20 else 0).convert("L").getbbox()
if not box:
    print(f"{shot}: the preview shows nothing")
    sys.exit(1)
width, height = box[2] - box[0], box[3] - box[1]
centre = image.getpixel(((box[0] + box[2]) // 2, box[1] + height // 4))
if abs(width - 160) > 4 or abs(height - 120) > 4:
    print(f"{shot}: the preview's picture is {width} x {height}, not 160 x 120")
    sys.exit(1)
if not any(all(abs(a - b) <= 24 for a, b in zip(c, centre)) for c in colours):
    print(f"{shot}: the preview shows {centre}, none of the pictures")
    sys.exit(1)
print(f"{shot}: the preview shows a picture at half size")
