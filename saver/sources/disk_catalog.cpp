#include "sources/disk_catalog.h"

#include <win/windows.h>

const char catalogFileName[] = "lumisca.ini";

namespace {

constexpr int kKeySize = 260;
constexpr int kLineSize = 200;  // at most 199 characters a line

// The count a directory had: its key's value, else its excluded key's, else -1.
int CountOf(const char* section, const char* key, const char* excludedKey) {
    constexpr int kMissing = -32768;
    int count = GetPrivateProfileInt(section, key, kMissing, catalogFileName);
    if (count == kMissing)
        count = GetPrivateProfileInt(section, excludedKey, kMissing, catalogFileName);
    return count == kMissing ? -1 : count;
}

void Move(const char* section, const char* key, bool exclude) {
    char excludedKey[kKeySize];
    excludedKey[0] = '!';
    lstrcpyn(excludedKey + 1, key, kKeySize - 1);
    char value[16];
    wsprintf(value, "%d", CountOf(section, key, excludedKey));
    WritePrivateProfileString(section, exclude ? excludedKey : key, value, catalogFileName);
    WritePrivateProfileString(section, exclude ? key : excludedKey, nullptr, catalogFileName);
}

}  // namespace

void SaveDirectoryLists(const char* section, const char* const* included, int16_t includedCount,
                        const char* const* excluded, int16_t excludedCount) {
    if (!section) return;
    for (int16_t i = 0; i < includedCount; ++i) Move(section, included[i], false);
    for (int16_t i = 0; i < excludedCount; ++i) Move(section, excluded[i], true);
}

void EraseCatalog(const char* section) {
    if (section) WritePrivateProfileString(section, nullptr, nullptr, catalogFileName);
}

int16_t ListCatalogs(CatalogNameSink add, void* context) {
    OFSTRUCT where;
    HFILE file = OpenFile(catalogFileName, &where, OF_READ);
    if (file == HFILE_ERROR) return 0;

    int16_t names = 0;
    char buffer[512];
    char line[kLineSize];
    int lineLength = 0;
    auto finishLine = [&]() {
        line[lineLength] = '\0';
        if (line[0] == '[') {
            // The name runs from after "[" to the last "]" of the line.
            char* close = nullptr;
            for (char* c = line + 1; *c; ++c)
                if (*c == ']') close = c;
            if (close) {
                *close = '\0';
                add(line[1] ? line + 1 : "<no name>", context);
                ++names;
            }
        }
        lineLength = 0;
    };
    for (;;) {
        UINT got = _lread(file, buffer, sizeof buffer);
        if (got == 0 || got == static_cast<UINT>(HFILE_ERROR)) break;
        for (UINT i = 0; i < got; ++i) {
            char c = buffer[i];
            if (c == '\n') {
                finishLine();
            } else if (c != '\r' && lineLength < kLineSize - 1) {
                line[lineLength++] = c;
            } else if (c != '\r') {
                // A line longer than 199 characters is read in pieces, as a line reader
                // with a 200-byte buffer does: the rest starts a line of its own.
                finishLine();
                line[lineLength++] = c;
            }
        }
    }
    if (lineLength > 0) finishLine();
    _lclose(file);
    return names;
}
