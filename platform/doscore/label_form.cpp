/*
 * Builds the stored form of a volume label from its first 11 bytes, trimming trailing blanks
 * before the length decides on a dot.
 */
#include "doscore/label_form.h"

namespace winhost::dos {
namespace {

// Bytes from 80h up fail, so a two-byte UTF-8 letter becomes two underscores.
bool LabelChar(unsigned char c) {
    if (c < 0x20 || c == 0x7F) return false;
    return c < 0x80 && std::string_view("*?/\\|.,;:+=<>[]\"").find(static_cast<char>(c)) ==
                           std::string_view::npos;
}

}  // namespace

std::string DosLabelForm(std::string_view label) {
    std::string out;
    for (char c : label.substr(0, 11)) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        out.push_back(LabelChar(static_cast<unsigned char>(c)) ? c : '_');
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.size() > 8) out = out.substr(0, 8) + "." + out.substr(8);
    return out;
}

}  // namespace winhost::dos
