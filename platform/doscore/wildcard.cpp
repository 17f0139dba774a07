#include "doscore/wildcard.h"

namespace winhost::dos {
namespace {

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Lays `part` into a field of `width` characters at `out`, blank-padded.
void FillField(std::string_view part, size_t width, char* out) {
    size_t used = 0;
    for (char c : part) {
        if (used == width) break;
        if (c == '*') {
            while (used < width) out[used++] = '?';
            break;
        }
        out[used++] = Upper(c);
    }
    while (used < width) out[used++] = ' ';
}

// The 8 + 3 fields of `text` into `out` (11 characters).
void Fields(std::string_view text, char* out) {
    // "." and ".." are names of their own, not a stem and an extension.
    if (text == "." || text == "..") {
        FillField(text, 8, out);
        FillField("", 3, out + 8);
        return;
    }
    size_t dot = text.rfind('.');
    FillField(text.substr(0, dot), 8, out);
    FillField(dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1), 3,
              out + 8);
}

}  // namespace

std::string FieldForm(std::string_view text) {
    std::string out(11, ' ');
    Fields(text, out.data());
    return out;
}

bool MatchesFieldForm(std::string_view fieldPattern, std::string_view name) {
    if (fieldPattern.size() != 11) return false;
    char fields[11];
    Fields(name, fields);
    for (size_t i = 0; i < 11; ++i)
        if (fieldPattern[i] != '?' && fieldPattern[i] != fields[i]) return false;
    return true;
}

}  // namespace winhost::dos
