"""Writes the pictures of a table (path|format|r,g,b). Each is 320 x 240 as it is to be
seen: a field of the colour, a band of half the colour across its middle and a white square
in its top left corner. JPEG-N is a JPEG whose EXIF orientation is N, its pixels stored
turned so that only turning them by N shows the picture upright; PNG-ALPHA has a band of the
full colour at half opacity, which shows as half the colour on black; WEBP is lossless."""
import os
import sys

from PIL import Image, ImageDraw, ImageOps

# What the stored pixels must be turned by, for each orientation, so that applying the
# orientation gives the picture back.
STORED = {
    1: None,
    2: Image.Transpose.FLIP_LEFT_RIGHT,
    3: Image.Transpose.ROTATE_180,
    4: Image.Transpose.FLIP_TOP_BOTTOM,
    5: Image.Transpose.TRANSPOSE,
    6: Image.Transpose.ROTATE_90,
    7: Image.Transpose.TRANSVERSE,
    8: Image.Transpose.ROTATE_270,
}


def upright(r, g, b, mode="RGB", band=None):
    picture = Image.new(mode, (320, 240), (r, g, b, 255)[: len(mode)])
    draw = ImageDraw.Draw(picture)
    draw.rectangle([0, 110, 319, 130], fill=band or (r // 2, g // 2, b // 2, 255)[: len(mode)])
    draw.rectangle([8, 8, 47, 47], fill=(250, 250, 250, 255)[: len(mode)])
    return picture


table, folder = sys.argv[1], sys.argv[2]
for line in open(table, encoding="utf-8"):
    line = line.strip()
    if not line:
        continue
    name, kind, colour = line.split("|")
    r, g, b = (int(v) for v in colour.split(","))
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if kind.startswith("JPEG-"):
        orientation = int(kind[5:])
        picture = upright(r, g, b)
        stored = picture if STORED[orientation] is None else picture.transpose(STORED[orientation])
        exif = Image.Exif()
        exif[0x0112] = orientation
        stored.save(path, "JPEG", quality=95, exif=exif.tobytes())
        back = ImageOps.exif_transpose(Image.open(path))
        assert back.size == (320, 240), (name, back.size)
    elif kind == "PNG-ALPHA":
        upright(r, g, b, "RGBA", band=(r, g, b, 128)).save(path, "PNG")
    elif kind == "WEBP":
        upright(r, g, b).save(path, "WEBP", lossless=True)
    elif kind in ("GIF", "PCX"):
        upright(r, g, b).quantize(colors=16).save(path, kind)
    else:
        upright(r, g, b).save(path, kind)
