#!/usr/bin/python3
"""Writes the JPEG, PNG, WebP and TIFF files of the loader tests into a folder, in the
layouts Pillow and ImageMagick write, each beside a reference PPM of what it must look like
(NAME.ref.ppm), decoded by Pillow or ImageMagick and composed on black where it has alpha.

Usage: today_formats.py FOLDER layouts|orientations|large
Prints the name of each file it wrote, one a line.
"""
import os
import subprocess
import sys

from PIL import Image, ImageOps

W, H = 61, 37  # odd sizes, so padding and chroma edges show


def pattern(mode="RGB", w=W, h=H):
    im = Image.new("RGBA", (w, h))
    px = im.load()
    for y in range(h):
        for x in range(w):
            px[x, y] = ((x * 255) // (w - 1), (y * 255) // (h - 1),
                        ((x // 5 + y // 3) % 2) * 180 + 40, (x * 7 + y * 11) % 256)
    if mode == "RGBA":
        return im
    return im.convert("RGB").convert(mode) if mode != "RGB" else im.convert("RGB")


def on_black(rgba):
    out = Image.new("RGB", rgba.size)
    src, dst = rgba.load(), out.load()
    for y in range(rgba.size[1]):
        for x in range(rgba.size[0]):
            r, g, b, a = src[x, y]
            dst[x, y] = tuple((c * a + 127) // 255 for c in (r, g, b))
    return out


def magick_rgba(path):
    """ImageMagick's reading of the first page, its 16-bit samples rounded to 8 bits here
    (its own -depth 8 truncates some of them)."""
    size = subprocess.run(["convert", path + "[0]", "-format", "%w %h", "info:"],
                          check=True, capture_output=True, text=True).stdout.split()
    raw = subprocess.run(["convert", path + "[0]", "-depth", "16", "-endian", "MSB", "rgba:-"],
                         check=True, capture_output=True).stdout
    samples = bytes((((raw[i] << 8) | raw[i + 1]) * 255 + 32767) // 65535
                    for i in range(0, len(raw), 2))
    return Image.frombytes("RGBA", (int(size[0]), int(size[1])), samples)


def reference(path, reader):
    if reader == "pillow":
        im = Image.open(path)
        im.seek(0)
        return on_black(im.convert("RGBA"))
    return on_black(magick_rgba(path))


def magick(src, name, *options):
    subprocess.run(["convert", src, *options, name], check=True)


def layouts(folder):
    os.chdir(folder)
    rgba = pattern("RGBA")
    rgba.save("source.png")
    made = []  # (name, reader)

    def pillow(name, image, reader="pillow", **params):
        image.save(name, **params)
        made.append((name, reader))

    def im(name, *options, src="source.png"):
        magick(src, name, *options)
        made.append((name, "magick"))

    # PNG: every colour type and depth both tools write, interlaced, with tRNS and alpha.
    pillow("p_rgb.png", pattern())
    pillow("p_rgba.png", rgba)
    pillow("p_l.png", pattern("L"))
    pillow("p_la.png", rgba.convert("LA"))
    pillow("p_1.png", pattern("1"))
    pillow("p_p.png", pattern("P"))
    pal = pattern("P")
    pillow("p_p_trns.png", pal, transparency=3)
    # Pillow reads 16-bit grey back clipped to 255, so ImageMagick reads this one.
    pillow("p_i16.png", pattern("L").convert("I").point(lambda v: v * 257), reader="magick")
    im("m_png24.png", "-alpha", "off", "-define", "png:color-type=2")
    im("m_png32.png", "-define", "png:color-type=6")
    im("m_png48.png", "-alpha", "off", "-depth", "16", "-define", "png:color-type=2")
    im("m_png64.png", "-depth", "16", "-define", "png:color-type=6")
    im("m_grey2.png", "-alpha", "off", "-colorspace", "gray", "-depth", "2")
    im("m_grey4.png", "-alpha", "off", "-colorspace", "gray", "-depth", "4")
    im("m_grey16a.png", "-colorspace", "gray", "-depth", "16")
    im("m_palette.png", "-alpha", "off", "-colors", "50", "-define", "png:color-type=3")
    im("m_interlaced.png", "-interlace", "PNG")
    im("m_interlaced16.png", "-interlace", "PNG", "-depth", "16")

    # WebP: lossless is exact; lossy is what libwebp decodes, the same library Pillow uses.
    pillow("p_lossless.webp", pattern(), lossless=True)
    pillow("p_lossless_a.webp", rgba, lossless=True)
    pillow("p_lossy.webp", pattern(), quality=80)
    pillow("p_lossy_a.webp", rgba, quality=80)
    frames = [pattern(), ImageOps.invert(pattern())]
    frames[0].save("p_animated.webp", save_all=True, append_images=frames[1:], lossless=True)
    made.append(("p_animated.webp", "pillow"))
    im("m_lossless.webp", "-define", "webp:lossless=true")
    im("m_lossy.webp", "-quality", "75")

    # TIFF: compressions, strips and tiles, planar, depths, colour kinds, both byte orders,
    # alpha of both kinds, and several pages.
    for compression in ["raw", "tiff_lzw", "tiff_adobe_deflate", "packbits"]:
        pillow("p_rgb_%s.tif" % compression, pattern(), compression=compression)
    pillow("p_rgba.tif", rgba, compression="tiff_lzw")
    pillow("p_l.tif", pattern("L"))
    pillow("p_1_g4.tif", pattern("1"), compression="group4")
    pillow("p_p.tif", pattern("P"))
    pillow("p_cmyk.tif", pattern("CMYK"))
    pillow("p_pages.tif", pattern(), save_all=True, append_images=[ImageOps.invert(pattern())])
    im("m_tiled.tif", "-alpha", "off", "-define", "tiff:tile-geometry=16x16")
    im("m_planar.tif", "-alpha", "off", "-interlace", "plane")
    im("m_msb16.tif", "-alpha", "off", "-endian", "MSB", "-depth", "16")
    im("m_assoc.tif", "-define", "tiff:alpha=associated")
    im("m_unassoc.tif", "-define", "tiff:alpha=unassociated")
    im("m_grey_zip.tif", "-alpha", "off", "-colorspace", "gray", "-compress", "zip")
    im("m_rows3.tif", "-alpha", "off", "-define", "tiff:rows-per-strip=3", "-compress", "lzw")

    # JPEG at full size: Pillow reads it with the same libjpeg, so exactly alike.
    pillow("p_444.jpg", pattern(), quality=95, subsampling=0)
    pillow("p_422.jpg", pattern(), quality=90, subsampling=1)
    pillow("p_420.jpg", pattern(), quality=85, subsampling=2)
    pillow("p_progressive.jpg", pattern(), quality=85, progressive=True)
    pillow("p_grey.jpg", pattern("L"))
    pillow("p_cmyk.jpg", pattern("CMYK"))
    im("m_420.jpg", "-alpha", "off", "-quality", "85", "-sampling-factor", "2x2")
    im("m_progressive.jpg", "-alpha", "off", "-interlace", "JPEG")
    im("m_grey.jpg", "-alpha", "off", "-colorspace", "gray")

    for name, reader in made:
        reference(name, reader).save(name + ".ref.ppm")
        print(name)


def exif_with_orientation(value):
    exif = Image.Exif()
    exif[0x0112] = value
    return exif.tobytes()


def orientations(folder):
    """Each orientation in each format, stored as a camera stores it; the reference is the
    picture Pillow turns upright by the same tag."""
    os.chdir(folder)
    source = pattern(w=48, h=30)
    for value in range(1, 9):
        for ext, params in [("jpg", dict(quality=100, subsampling=0)), ("png", {}),
                            ("webp", dict(lossless=True))]:
            name = "o%d.%s" % (value, ext)
            source.save(name, exif=exif_with_orientation(value), **params)
            ImageOps.exif_transpose(Image.open(name)).convert("RGB").save(name + ".ref.ppm")
            print(name)
        name = "o%d.tif" % value
        source.save(name, tiffinfo={274: value})
        # Pillow turns a TIFF upright by its own tag as it loads it.
        upright = Image.open(name)
        upright.load()
        upright.convert("RGB").save(name + ".ref.ppm")
        print(name)


def photo(w, h):
    """A camera-like picture: smooth light with fine, noisy detail."""
    from PIL import ImageFilter
    base = Image.radial_gradient("L").resize((w, h))
    noise = Image.effect_noise((w, h), 24).filter(ImageFilter.GaussianBlur(0.8))
    return Image.merge("RGB", (base, noise, ImageOps.invert(base)))


def large(folder):
    """Pictures larger than a 640 x 480 screen; the reference is Pillow's full-size reading
    reduced by averaging (Image.BOX) to the size the loader must fit it to."""
    os.chdir(folder)
    cases = [
        # decoded at 4/8, which is within an eighth of the screen: shown at that size
        ("big.jpg", photo(1200, 900), dict(quality=90), (600, 450)),
        ("turned.jpg", photo(2400, 1600), dict(quality=90, exif=exif_with_orientation(6)),
         (320, 480)),
        ("wide.png", photo(1300, 700), {}, (640, 344)),
        ("wide.webp", photo(1300, 700), dict(lossless=True), (640, 344)),
        ("wide.tif", photo(1300, 700), dict(compression="tiff_lzw"), (640, 344)),
    ]
    for name, image, params, size in cases:
        image.save(name, **params)
        upright = ImageOps.exif_transpose(Image.open(name)).convert("RGB")
        upright.resize(size, Image.Resampling.BOX).save(name + ".ref.ppm")
        print(name)


if __name__ == "__main__":
    sets = {"layouts": layouts, "orientations": orientations, "large": large}
    sets[sys.argv[2]](sys.argv[1])
