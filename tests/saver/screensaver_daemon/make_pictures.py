"""Writes the pictures of a table (path|format|r,g,b): a plain field of the colour with a
darker band across its middle, 320 x 240, by Pillow."""
import os
import sys

from PIL import Image, ImageDraw

table, folder = sys.argv[1], sys.argv[2]
for line in open(table, encoding="utf-8"):
    line = line.strip()
    if not line:
        continue
    name, kind, colour = line.split("|")
    r, g, b = (int(v) for v in colour.split(","))
    picture = Image.new("RGB", (320, 240), (r, g, b))
    ImageDraw.Draw(picture).rectangle([0, 110, 319, 130], fill=(r // 2, g // 2, b // 2))
    if kind in ("GIF", "PCX"):
        picture = picture.quantize(colors=16)
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    picture.save(path, kind)
