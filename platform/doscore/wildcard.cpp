#include "doscore/wildcard.h"

namespace winhost::dos {
namespace {

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void FillField(std::string_view part, size_t width, std::string& out) {
    size_t used = 0;
    for (char c : part) {
        if (used == width) break;
        if (c == '*') {
            while (used < width) {
                out.push_back('?');
                ++used;
            }
            break;
        }
        out.push_back(Upper(c));
        ++used;
    }
    while (used++ < width) out.push_back(' ');
}

}  // namespace

std::string FieldForm(std::string_view text) {
    std::string out;
    out.reserve(11);
    // "." and ".." are names of their own, not a stem and an extension.
    if (text == "." || text == "..") {
        FillField(text, 8, out);
        FillField("", 3, out);
        return out;
    }
    size_t dot = text.rfind('.');
    FillField(text.substr(0, dot), 8, out);
    FillField(dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1), 3, out);
    return out;
}

bool MatchesFieldForm(std::string_view fieldPattern, std::string_view name) {
    std::string fields = FieldForm(name);
    if (fieldPattern.size() != 11) return false;
    for (size_t i = 0; i < 11; ++i)
        if (fieldPattern[i] != '?' && fieldPattern[i] != fields[i]) return false;
    return true;
}

}  // namespace winhost::dos
