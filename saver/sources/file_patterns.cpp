/*
 * Brings patterns and file names into one blank-padded, upper-case form, so that matching is a
 * comparison position by position; both sides must go through FieldForm first, and the form
 * carries no terminating null.
 */
#include "sources/file_patterns.h"

namespace {

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Lays `length` characters of `part` into a field of `width`, blank-padded.
void FillField(const char* part, int length, int width, char* out) {
    int used = 0;
    for (int i = 0; i < length && used < width; ++i) {
        if (part[i] == '*') {
            while (used < width) out[used++] = '?';
            break;
        }
        out[used++] = Upper(part[i]);
    }
    while (used < width) out[used++] = ' ';
}

}  // namespace

void FieldForm(const char* text, char fields[kFieldFormSize]) {
    int length = 0;
    while (text[length]) ++length;
    // "." and ".." are names of their own, not a stem and an extension.
    if ((length == 1 && text[0] == '.') || (length == 2 && text[0] == '.' && text[1] == '.')) {
        FillField(text, length, 8, fields);
        FillField("", 0, 3, fields + 8);
        return;
    }
    // The last dot divides the name: "A.B.C" gives the stem "A.B" and the extension "C".
    int dot = length - 1;
    while (dot >= 0 && text[dot] != '.') --dot;
    if (dot < 0) {
        FillField(text, length, 8, fields);
        FillField("", 0, 3, fields + 8);
    } else {
        FillField(text, dot, 8, fields);
        FillField(text + dot + 1, length - dot - 1, 3, fields + 8);
    }
}

bool FieldsMatch(const char pattern[kFieldFormSize], const char name[kFieldFormSize]) {
    // A "?" accepts the blank padding too, so "A?.BMP" also matches "A.BMP".
    for (int i = 0; i < kFieldFormSize; ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}
