#!/usr/bin/python3
"""Writes the HEIC and AVIF files of the loader tests into a folder, made by libheif's heif-enc
(x265) and libavif's avifenc (aom), each beside a reference PPM of what it must look like
(NAME.ref.ppm) and a line saying how closely it must match.

The references do not come from libheif: a lossless file's reference is its source picture;
an AVIF file's is libavif's own decoder (avifdec) with the file's rotation and mirror applied
as avifenc documents them; a lossy HEIC file's is its source, matched within a tolerance.

Usage: heif_formats.py FOLDER layouts|orientations|large
Prints one line a file: NAME LARGEST MEAN (the largest and the mean difference allowed in a
sample; 0 0 where the match is exact).
"""
import os
import subprocess
import sys

from PIL import Image, ImageOps

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from today_formats import on_black, pattern, photo  # noqa: E402


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def avifdec(name):
    run("avifdec", "-d", "8", "-u", "nearest", name, name + ".avifdec.png")
    decoded = Image.open(name + ".avifdec.png").convert("RGBA")
    os.remove(name + ".avifdec.png")
    return on_black(decoded)


def heif_enc(source, name, *options):
    run("heif-enc", *options, source, "-o", name)


def avifenc(source, name, *options):
    run("avifenc", *options, source, name)


def layouts(folder):
    os.chdir(folder)
    rgba = pattern("RGBA")
    rgba.save("source_a.png")
    rgb = pattern()
    rgb.save("source.png")
    # Halved chroma cannot keep the pattern's sharp colour edges: the 4:2:0 files are made
    # from a smooth picture.
    smooth = photo(61, 37)
    smooth.save("smooth.png")
    smooth_a = smooth.copy()
    smooth_a.putalpha(Image.linear_gradient("L").rotate(90).resize(smooth.size))
    smooth_a.save("smooth_a.png")
    lossless_rgb = ["-L", "-p", "chroma=444", "--matrix_coefficients=0"]
    cases = [
        # HEVC: lossless in RGB is within a step of its source (the encoder's input conversion
        # rounds); lossy 4:2:0 and 4:4:4 are near theirs.
        ("h_lossless.heic", lambda n: heif_enc("source.png", n, *lossless_rgb), rgb, 1, 0.5),
        ("h_q90.heic", lambda n: heif_enc("smooth.png", n, "-q", "90"), smooth, 24, 4.5),
        ("h_q90_444.heic", lambda n: heif_enc("source.png", n, "-q", "90", "-p", "chroma=444"),
         rgb, 24, 2.0),
        ("h_alpha.heic", lambda n: heif_enc("smooth_a.png", n, "-q", "90"), on_black(smooth_a),
         24, 3.0),
        # AV1, against libavif's decoder: 8 and 10 bits, 4:2:0 and 4:4:4, limited range, alpha.
        ("a_lossless.avif", lambda n: avifenc("source.png", n, "-l"), rgb, 0, 0),
        # libavif's decoder, told to take each chroma sample as it stands, as libheif does.
        ("a_420.avif", lambda n: avifenc("source.png", n, "-y", "420"), None, 4, 1.0),
        ("a_444_10bit.avif", lambda n: avifenc("source.png", n, "-y", "444", "-d", "10"), None,
         4, 1.0),
        ("a_limited.avif", lambda n: avifenc("source.png", n, "-r", "limited"), None, 4, 1.0),
        ("a_alpha.avif", lambda n: avifenc("source_a.png", n), None, 4, 1.0),
        ("a_grey.avif", lambda n: avifenc("source.png", n, "-y", "400"), None, 4, 1.0),
    ]
    for name, make, reference, largest, mean in cases:
        make(name)
        (reference or avifdec(name)).save(name + ".ref.ppm")
        print(name, largest, mean)


def turned(picture, angle, mirror):
    """As avifenc documents its properties: a quarter turn anticlockwise per step, then the
    mirror (0 top to bottom, 1 left to right)."""
    picture = picture.rotate(90 * angle, expand=True)
    if mirror == 0:
        picture = ImageOps.flip(picture)
    elif mirror == 1:
        picture = ImageOps.mirror(picture)
    return picture


def exif_with_orientation(value):
    exif = Image.Exif()
    exif[0x0112] = value
    return exif.tobytes()


def orientations(folder):
    """Every rotation and mirror a file can carry, lossless so that the match is exact; and
    files whose EXIF orientation says the same as (or other than) their rotation property,
    which must not turn them again."""
    os.chdir(folder)
    source = pattern(w=48, h=30)
    source.save("source.png")
    with open("exif6", "wb") as out:
        out.write(exif_with_orientation(6))
    cases = []
    for angle in range(4):
        for mirror in [None, 0, 1]:
            cases.append(("r%d%s.avif" % (angle, "" if mirror is None else "m%d" % mirror),
                          angle, mirror, []))
    # A phone's photo turned a quarter clockwise: the property turns it, and its EXIF says
    # orientation 6, the same turn once more.
    cases.append(("r3_exif6.avif", 3, None, ["--exif", "exif6"]))
    # An EXIF orientation with no rotation property: the picture is shown as stored.
    cases.append(("r0_exif6.avif", 0, None, ["--exif", "exif6"]))
    for name, angle, mirror, extra in cases:
        options = ["-l", "--irot", str(angle)] + extra
        if mirror is not None:
            options += ["--imir", str(mirror)]
        avifenc("source.png", name, *options)
        turned(source, angle, mirror).save(name + ".ref.ppm")
        print(name, 0, 0)


def large(folder):
    """Pictures larger than a 640 x 480 screen; the reference is the source reduced by
    averaging (Image.BOX) to the size the loader must fit it to. One HEIC file carries a
    thumbnail that covers the screen, one a thumbnail smaller than it."""
    os.chdir(folder)
    source = photo(1600, 1000)
    source.save("photo.png")
    box = source.resize((640, 400), Image.Resampling.BOX)
    cases = [
        ("big.heic", ["-q", "92"], "h"),
        ("big_thumb.heic", ["-q", "92", "-t", "800"], "h"),
        ("small_thumb.heic", ["-q", "92", "-t", "160"], "h"),
        ("big.avif", ["--min", "0", "--max", "8"], "a"),
    ]
    for name, options, kind in cases:
        if kind == "h":
            heif_enc("photo.png", name, *options)
        else:
            avifenc("photo.png", name, *options)
        box.save(name + ".ref.ppm")
        # The covering thumbnail was reduced once by the encoder and once more by the loader.
        print(name, 40, 3.5 if name == "big_thumb.heic" else 2.0)


if __name__ == "__main__":
    sets = {"layouts": layouts, "orientations": orientations, "large": large}
    sets[sys.argv[2]](sys.argv[1])
