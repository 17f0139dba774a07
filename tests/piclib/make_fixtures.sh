#!/usr/bin/env bash
# The pictures PICLIB's Windows tests read, made with ImageMagick: a camera-like JPEG stored
# on its side (EXIF orientation 6), a large JPEG, a half-transparent PNG, an 8-bit TIFF, and
# files that are no picture the library serves. Usage: make_fixtures.sh <folder>
set -euo pipefail
out=${1:?usage: make_fixtures.sh <folder>}
mkdir -p "$out"
cd "$out"
# Stored on its side (EXIF orientation 6): red on the left, blue on the right; upright red
# is on top. 64 x 48, and a 640 x 480 one as large as the saver shows.
on_its_side() {  # on_its_side <width> <height> <file>
    convert -size $(($1 / 2))x$2 xc:red -size $(($1 / 2))x$2 xc:blue +append -quality 95 plain.jpg
    python3 - plain.jpg "$3" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
# An APP1 block right after the start marker: "Exif", a big-endian TIFF header and one
# directory entry, Orientation (274) = 6.
tiff = b'MM\x00\x2a' + struct.pack('>I', 8) + struct.pack('>H', 1)
tiff += struct.pack('>HHIHH', 274, 3, 1, 6, 0) + struct.pack('>I', 0)
block = b'Exif\x00\x00' + tiff
open(sys.argv[2], 'wb').write(data[:2] + b'\xff\xe1' + struct.pack('>H', len(block) + 2) + block + data[2:])
PY
}
on_its_side 640 480 side_large.jpg
on_its_side 64 48 side.jpg
convert -size 4000x3000 xc:'#c03020' -quality 90 large.jpg
convert -size 40x30 xc:'rgba(0,255,0,0.5)' -depth 8 half.png
convert -size 50x40 xc:'#2040c0' -depth 8 -compress lzw solid.tif
convert -size 20x10 xc:white BMP3:plain.bmp
head -c 3000 /dev/urandom > noise.bin
printf '\xff\xd8\xff\xe0' > cut.jpg
# A photo's words: EXIF maker, model, date taken and description in a JPEG, and a PNG title
# in UTF-8 (iTXt).
/usr/bin/python3 - <<'PY'
from PIL import Image
from PIL.PngImagePlugin import PngInfo
exif = Image.Exif()
exif[271], exif[272], exif[270] = "Canon", "Canon EOS 5D", "Abend am See"
exif[0x8769] = {36867: "2026:07:14 18:03:09"}
Image.new("RGB", (32, 24), (90, 140, 200)).save("words.jpg", exif=exif.tobytes())
info = PngInfo()
info.add_itxt("Title", "\u041c\u043e\u0440\u0435")
Image.new("RGB", (32, 24), (90, 140, 200)).save("words.png", pnginfo=info)
PY
