// A file pattern as a directory search reads it: the 8 + 3 fields of a DOS name ("*" fills
// the rest of its field with "?", a pattern without a dot has an empty extension), each
// position matching "?" or the same character without regard to case. The count matches
// every pattern against one listing of a folder with these, as each pattern's own search
// would.
#pragma once

constexpr int kFieldFormSize = 11;

// The field form of a pattern or an 8.3 name ("*.BMP" -> "????????BMP").
void FieldForm(const char* text, char fields[kFieldFormSize]);

bool FieldsMatch(const char pattern[kFieldFormSize], const char name[kFieldFormSize]);
