// The pictures the GIF and PCX benchmarks decode: a 3000 x 2000 photograph-like picture
// reduced to 256 colours (a fractal plasma, blurred, dithered to its palette) and a
// screenshot-like picture (windows, title bars and lines of text on a desktop), 300 x 200
// with WINHOST_BENCH_SMALL. Made once per build tree with ImageMagick and Pillow: each file
// is made under a name of its own process and renamed into place, so that benchmarks started
// at the same moment never read a picture another one is still writing.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench_pictures {

inline bool Small() {
    return std::getenv("WINHOST_BENCH_SMALL") != nullptr;
}
inline int Width() {
    return Small() ? 300 : 3000;
}
inline int Height() {
    return Small() ? 200 : 2000;
}

// The host path of "photo.<extension>" or "screenshot.<extension>", made on first use; empty
// when a tool failed (the benchmark then reports an error).
inline std::filesystem::path Picture(const std::string& kind, const std::string& extension) {
    std::filesystem::path folder = std::filesystem::path(WINHOST_BINARY_DIR) / "bench" /
                                   ("pictures-" + std::to_string(Width()));
    std::filesystem::path file = folder / (kind + "." + extension);
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) return file;
    std::filesystem::create_directories(folder, ec);
    std::string mine = ".part-" + std::to_string(getpid());
    std::filesystem::path png = folder / (kind + mine + ".png");
    std::filesystem::path part = folder / (kind + mine + "." + extension);
    std::string size = std::to_string(Width()) + "x" + std::to_string(Height());
    std::string command;
    if (kind == "photo") {
        command = "/usr/bin/convert -size " + size + " -seed 7 plasma:fractal -blur 0x2 '" +
                  png.string() + "'";
    } else {
        command =
            "/usr/bin/python3 -c \"import random, sys\n"
            "from PIL import Image, ImageDraw\n"
            "w, h = " +
            std::to_string(Width()) + ", " + std::to_string(Height()) +
            "\n"
            "im = Image.new('RGB', (w, h), (0, 128, 128))\n"
            "d = ImageDraw.Draw(im)\n"
            "r = random.Random(3)\n"
            "text = 'The quick brown fox jumps over the lazy dog 0123456789'\n"
            "for i in range(w * h // 150000 + 3):\n"
            "    x0, y0 = r.randrange(0, w * 3 // 4), r.randrange(0, h * 3 // 4)\n"
            "    x1, y1 = min(w - 1, x0 + r.randrange(w // 10, w // 2)), min(h - 1, y0 + "
            "r.randrange(h // 10, h // 2))\n"
            "    d.rectangle([x0, y0, x1, y1], fill=(212, 208, 200), outline=(0, 0, 0))\n"
            "    d.rectangle([x0 + 3, y0 + 3, x1 - 3, y0 + 22], fill=(10, 36, 106))\n"
            "    d.text((x0 + 8, y0 + 6), 'Window %d - Document' % i, fill=(255, 255, 255))\n"
            "    for ty in range(y0 + 30, y1 - 14, 14):\n"
            "        d.text((x0 + 8, ty), text[:r.randrange(10, len(text))], fill=(0, 0, 0))\n"
            "im.save(sys.argv[1])\" '" +
            png.string() + "'";
    }
    command += " && /usr/bin/convert '" + png.string() + "' -colors 256 '" + part.string() + "'";
    bool made = std::system(command.c_str()) == 0;
    if (made) std::filesystem::rename(part, file, ec);
    made = made && !ec;
    std::filesystem::remove(png, ec);
    std::filesystem::remove(part, ec);
    return made ? file : std::filesystem::path();
}

}  // namespace bench_pictures
