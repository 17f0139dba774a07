#!/usr/bin/python3
"""Pictures for the saver's end-to-end tests, written and read by Pillow, a decoder that is
not the project's own.

  pictures.py make OUT.BMP WIDTH HEIGHT COLOURS [rgb|mono]
                                                        an 8-bit picture of COLOURS colours
                                                        (with rgb a 24-bit one, with mono a
                                                        1-bit one)
  pictures.py compare SNAPSHOT.PNG PICTURE.BMP [STEPS]  0 when the screen shows the picture
                                                        centred and black around it (each
                                                        sample within STEPS of it, default 0)
  pictures.py black SNAPSHOT.PNG                        0 when the screen is all black
  pictures.py yellow SNAPSHOT.PNG                       prints the number of yellow pixels
  pictures.py same A.PNG B.PNG                          0 when the two screens are alike
  pictures.py jpeg OUT WIDTH HEIGHT                     a JPEG photo (whatever OUT is named)
  pictures.py heif OUT.heic|OUT.avif PICTURE            PICTURE (as make writes it) encoded
                                                        losslessly as HEIC or AVIF
  pictures.py kept BEFORE.PNG AFTER.PNG DURING.PNG...    0 when AFTER differs from BEFORE only
                                                        inside the box around what each DURING
                                                        showed over BEFORE (a dialog's place)
"""
import os
import sys

from PIL import Image, ImageChops


def make(out, width, height, colours, kind):
    picture = Image.new("RGB", (width, height))
    pixels = picture.load()
    for y in range(height):
        for x in range(width):
            i = (x // 10 + (y // 10) * 3) % colours
            pixels[x, y] = ((i * 53) % 256, (i * 97 + 40) % 256, (255 - i * 29) % 256)
    if kind == "mono":
        picture = picture.convert("L").point(lambda v: 255 if v > 120 else 0).convert("1")
    elif kind != "rgb":
        picture = picture.quantize(colors=colours, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    picture.save(out, format="BMP")


def compare(snapshot, original, steps=0):
    screen = Image.open(snapshot).convert("RGB")
    picture = Image.open(original).convert("RGB")
    sw, sh = screen.size
    pw, ph = picture.size
    left, top = int((sw - pw) / 2), int((sh - ph) / 2)
    expected = Image.new("RGB", (sw, sh))
    expected.paste(picture, (left, top))
    a, b = screen.load(), expected.load()
    differ = sum(1 for y in range(sh) for x in range(sw)
                 if max(abs(p - q) for p, q in zip(a[x, y], b[x, y])) > steps)
    print(f"{differ} pixels differ")
    return 0 if differ == 0 else 1


def black(snapshot):
    screen = Image.open(snapshot).convert("RGB")
    return 0 if screen.getbbox() is None else 1


def yellow(snapshot):
    screen = Image.open(snapshot).convert("RGB")
    print(sum(1 for (r, g, b) in screen.getdata() if r > 128 and r == g and b == 0))
    return 0


def differing_box(a, b):
    """The box (left, top, right, bottom) around the pixels where two screens differ."""
    return ImageChops.difference(a, b).getbbox()


def kept(before, after, during):
    first = Image.open(before).convert("RGB")
    last = Image.open(after).convert("RGB")
    boxes = [differing_box(first, Image.open(d).convert("RGB")) for d in during]
    if any(box is None for box in boxes):
        print("a dialog snapshot shows nothing over the picture")
        return 2
    a, b = first.load(), last.load()
    w, h = first.size
    outside = 0
    for y in range(h):
        for x in range(w):
            if a[x, y] != b[x, y] and not any(l <= x < r and t <= y < u for (l, t, r, u) in boxes):
                outside += 1
    print(f"{outside} pixels changed outside {boxes}")
    return 0 if outside == 0 else 1


def same(a, b):
    return 0 if differing_box(Image.open(a).convert("RGB"), Image.open(b).convert("RGB")) is None else 1


def jpeg(out, width, height):
    Image.radial_gradient("L").resize((width, height)).convert("RGB").save(out, format="JPEG")


def heif(out, picture):
    """heif-enc's lossless RGB for HEIC (within a step of the picture), avifenc's for AVIF."""
    import subprocess
    png = out + ".source.png"
    Image.open(picture).convert("RGB").save(png)
    if out.lower().endswith(".avif"):
        command = ["avifenc", "-l", png, out]
    else:
        command = ["heif-enc", "-L", "-p", "chroma=444", "--matrix_coefficients=0", png, "-o", out]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.remove(png)


def main(argv):
    if argv[1] == "make":
        make(argv[2], int(argv[3]), int(argv[4]), int(argv[5]), argv[6] if len(argv) > 6 else "")
        return 0
    if argv[1] == "compare":
        return compare(argv[2], argv[3], int(argv[4]) if len(argv) > 4 else 0)
    if argv[1] == "black":
        return black(argv[2])
    if argv[1] == "same":
        return same(argv[2], argv[3])
    if argv[1] == "jpeg":
        jpeg(argv[2], int(argv[3]), int(argv[4]))
        return 0
    if argv[1] == "heif":
        heif(argv[2], argv[3])
        return 0
    if argv[1] == "kept":
        return kept(argv[2], argv[3], argv[4:])
    if argv[1] == "yellow":
        return yellow(argv[2])
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
