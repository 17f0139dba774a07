// The photo's words read for a caption, from the bytes the picture library already holds: a
// camera JPEG of 12 MB (EXIF and XMP blocks at its start, then the picture data, which the
// reader stops before) and a 24 MB PNG of 8 KB data chunks with its text chunks after them,
// each of which the reader steps over (with WINHOST_BENCH_SMALL: 120 KB and 240 KB). Time per
// picture; it is read once per picture shown.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "photo_text.h"

namespace {

bool Small() {
    return std::getenv("WINHOST_BENCH_SMALL") != nullptr;
}

void Append(std::vector<uint8_t>& to, const std::string& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

std::string Big16(size_t v) {
    return std::string{char(v >> 8), char(v)};
}
std::string Big32(size_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A big-endian TIFF block: maker, model, description, and the date taken in its directory.
std::string Exif() {
    std::string t = "MM" + Big16(42) + Big32(8);
    auto entry = [](uint16_t tag, uint16_t type, size_t count, size_t value) {
        return Big16(tag) + Big16(type) + Big32(count) + Big32(value);
    };
    const std::string make = std::string("Canon") + '\0',
                      model = std::string("Canon EOS R5") + '\0',
                      title = std::string("Abend am See") + '\0',
                      date = std::string("2026:07:14 18:03:09") + '\0';
    size_t data = 8 + 2 + 4 * 12 + 4, exif = data;
    data += 2 + 12 + 4;
    t += Big16(4) + entry(271, 2, make.size(), data) +
         entry(272, 2, model.size(), data + make.size()) +
         entry(270, 2, title.size(), data + make.size() + model.size()) + entry(34665, 4, 1, exif) +
         Big32(0);
    t += Big16(1) + entry(36867, 2, date.size(), data + make.size() + model.size() + title.size()) +
         Big32(0);
    return t + make + model + title + date;
}

void BM_CameraJpeg(benchmark::State& state) {
    std::vector<uint8_t> file = {0xFF, 0xD8};
    std::string exif = std::string("Exif\0\0", 6) + Exif();
    Append(file, std::string("\xFF\xE1", 2) + Big16(exif.size() + 2) + exif);
    std::string xmp = std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
                      "<dc:title><rdf:Alt><rdf:li>Fjord</rdf:li></rdf:Alt></dc:title>";
    Append(file, std::string("\xFF\xE1", 2) + Big16(xmp.size() + 2) + xmp);
    Append(file, std::string("\xFF\xDA\x00\x02", 4));
    file.resize(Small() ? 120000 : 12000000, 0x5A);
    for (auto _ : state) {
        pic::PhotoText text = pic::ReadPhotoText(file.data(), file.size());
        benchmark::DoNotOptimize(text.title.data());
    }
    pic::PhotoText text = pic::ReadPhotoText(file.data(), file.size());
    if (text.title != "Fjord" || text.camera != "Canon EOS R5" || text.dateTaken.empty())
        state.SkipWithError("the words were not read");
}
BENCHMARK(BM_CameraJpeg)->Unit(benchmark::kMicrosecond);

void BM_LargePng(benchmark::State& state) {
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const std::string& type, const std::string& data) {
        Append(file, Big32(data.size()) + type + data + Big32(0));
    };
    chunk("IHDR", std::string(13, '\0'));
    const std::string idat(8192, 'x');
    for (size_t bytes = 0; bytes < (Small() ? 240000u : 24000000u); bytes += idat.size())
        chunk("IDAT", idat);
    chunk("tEXt", std::string("Title\0Strand", 12));
    chunk("IEND", "");
    for (auto _ : state) {
        pic::PhotoText text = pic::ReadPhotoText(file.data(), file.size());
        benchmark::DoNotOptimize(text.title.data());
    }
    if (pic::ReadPhotoText(file.data(), file.size()).title != "Strand")
        state.SkipWithError("the words were not read");
}
BENCHMARK(BM_LargePng)->Unit(benchmark::kMicrosecond);

}  // namespace
