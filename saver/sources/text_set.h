// A set of texts found by hash, holding pointers to texts that stay where they are: the
// directory list's test for a path it holds, and the catalog's one-entry-per-key-name rule.
#pragma once

#include <cstdint>

class TextSet {
  public:
    explicit TextSet(bool ignoreCase) : ignoreCase(ignoreCase) {}
    ~TextSet() { delete[] slots; }
    TextSet(const TextSet&) = delete;
    TextSet& operator=(const TextSet&) = delete;

    bool Contains(const char* text) const;
    // Adds a text not yet held (the pointer is kept: the text must outlive its place here).
    // False when memory for a larger table could not be had; the set then holds what it
    // held before and Usable() is false.
    bool Add(const char* text);
    bool Usable() const { return usable; }

  private:
    uint32_t Hash(const char* text) const;
    bool Same(const char* a, const char* b) const;
    bool Grow();

    bool ignoreCase;
    bool usable = true;
    const char** slots = nullptr;
    uint32_t capacity = 0;  // a power of two, or 0
    uint32_t count = 0;
};
