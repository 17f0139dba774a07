"""Names the picture of a table (path|format|r,g,b) that a screen shot shows: the one whose
colour covers most of the shot (or of the part X,Y,WIDTH,HEIGHT), at least a tenth of it;
"none" when no picture's colour covers that much.
Usage: picture_on_screen.py TABLE SHOT [X,Y,WIDTH,HEIGHT]"""
import sys

from PIL import Image

table, shot = sys.argv[1], sys.argv[2]
rows = [line.strip().split("|") for line in open(table, encoding="utf-8") if line.strip()]
image = Image.open(shot).convert("RGB")
if len(sys.argv) > 3:
    x, y, w, h = (int(v) for v in sys.argv[3].split(","))
    image = image.crop((x, y, x + w, y + h))
image = image.resize((max(1, image.width // 8), max(1, image.height // 8)), Image.NEAREST)
counts = {}
for pixel in image.getdata():
    for name, _, colour in rows:
        c = tuple(int(v) for v in colour.split(","))
        if all(abs(a - b) <= 12 for a, b in zip(c, pixel)):
            counts[name] = counts.get(name, 0) + 1
            break
best = max(counts, key=counts.get) if counts else None
print(best if best and counts[best] * 10 >= image.width * image.height else "none")
