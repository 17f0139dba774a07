// A value that owns one heap copy of a NUL-terminated text, or none. A copy that cannot be
// allocated leaves the string empty (no text), which every user tests for.
#pragma once

#include <win/windows.h>

class OwnedString {
  public:
    OwnedString() = default;
    explicit OwnedString(const char* text);
    OwnedString(const OwnedString& other);
    OwnedString& operator=(const OwnedString& other);
    OwnedString& operator=(const char* text);
    ~OwnedString();

    // The text, or null when the string holds none.
    const char* Text() const { return text_; }
    bool HasText() const { return text_ != nullptr; }
    // Frees the copy; the string then holds none.
    void Clear();

  private:
    char* text_ = nullptr;
};
