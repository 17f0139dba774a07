// Writes the screen to a PNG file: what the headless script's snapshot keeps.
#include <winhost/screen.h>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace winhost {

// Takes the screen as 0x00RRGGBB pixels, packs them into rows of three bytes in red, green, blue
// order and has libpng write them as an 8-bit RGB image. The result is true only if the file was
// also closed without error.
bool WriteScreenPng(const std::filesystem::path& file) {
    ScreenView view = Screen();
    std::vector<uint32_t> rgb = ScreenRgb();
    std::vector<png_byte> rows(size_t(view.width) * view.height * 3);
    for (size_t i = 0; i < rgb.size(); ++i) {
        rows[i * 3] = png_byte(rgb[i] >> 16);
        rows[i * 3 + 1] = png_byte(rgb[i] >> 8);
        rows[i * 3 + 2] = png_byte(rgb[i]);
    }
    std::vector<png_bytep> rowPointers(view.height);
    for (int y = 0; y < view.height; ++y) rowPointers[y] = &rows[size_t(y) * view.width * 3];

    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero, so the
    // write calls below need no checks of their own. The partly written file is removed.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(out);
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(view.width), png_uint_32(view.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show up only here.
    return std::fclose(out) == 0;
}

}  // namespace winhost
