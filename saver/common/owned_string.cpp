/*
 * Gives each string its own LocalAlloc copy, which Clear releases with LocalFree. Construction and
 * assignment both go through CopyOf, where null stays null.
 */
#include "common/owned_string.h"

namespace {

char* CopyOf(const char* text) {
    if (text == nullptr) return nullptr;
    int size = lstrlen(text) + 1;
    char* copy = static_cast<char*>(LocalAlloc(LMEM_FIXED, size));
    if (copy != nullptr) lstrcpy(copy, text);
    return copy;
}

}  // namespace

OwnedString::OwnedString(const char* text) : text_(CopyOf(text)) {}

OwnedString::OwnedString(const OwnedString& other) : text_(CopyOf(other.text_)) {}

OwnedString& OwnedString::operator=(const OwnedString& other) {
    if (this != &other) *this = other.text_;
    return *this;
}

OwnedString& OwnedString::operator=(const char* text) {
    // Assigning the string's own copy keeps it.
    if (text == text_) return *this;
    // Copy before freeing: the new text may point inside the old copy, which Clear releases.
    char* copy = CopyOf(text);
    Clear();
    text_ = copy;
    return *this;
}

OwnedString::~OwnedString() {
    Clear();
}

void OwnedString::Clear() {
    if (text_ != nullptr) LocalFree(text_);
    text_ = nullptr;
}
