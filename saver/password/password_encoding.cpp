/*
 * Turns a text in place into its encoded form of the same length: upper-cased first, then mixed by
 * XOR in a forward and a backward pass. Each mix is tried on its own and kept only when its result
 * is in the allowed set, so a refused mix leaves the character for the next one to work on. No mix
 * can yield a zero byte, so the text never gets shorter.
 */
#include "password/password_encoding.h"

#include <win/windows.h>

bool IsAllowedPasswordCharacter(uint8_t c) {
    if (c < 0x21 || c > 0x7E) return false;
    switch (c) {
        case '[':
        case ']':
        case '=':
        case ';':
        case '"':
        case '\'':
        case '#':
            return false;
        default:
            return true;
    }
}

bool XorIfAllowed(char& c, uint16_t v) {
    uint8_t mixed = static_cast<uint8_t>(static_cast<uint8_t>(c) ^ (v & 0xFF));
    if (!IsAllowedPasswordCharacter(mixed)) return false;
    c = static_cast<char>(mixed);
    return true;
}

void ScrambleText(char* text) {
    int16_t length = static_cast<int16_t>(lstrlen(text));
    if (length == 0) return;

    // Pass 1, forward.
    for (int16_t j = 0; j < length; ++j) {
        char c = text[j];
        if (j == 0) {
            XorIfAllowed(c, static_cast<uint16_t>(length));
            XorIfAllowed(c, kScrambleConstant);
        } else {
            char neighbour = text[j - 1];
            XorIfAllowed(c, static_cast<uint16_t>(length));
            XorIfAllowed(c, static_cast<uint16_t>(j));
            XorIfAllowed(c, static_cast<uint8_t>(neighbour));
        }
        text[j] = c;
    }
    // A second pass would mix a lone character with the same two values again: "A" becomes "U" in
    // pass 1 and would turn back into "A".
    if (length < 2) return;

    // Pass 2, backward, on the text as pass 1 left it.
    for (int16_t j = static_cast<int16_t>(length - 1); j >= 0; --j) {
        char c = text[j];
        if (j == length - 1) {
            XorIfAllowed(c, static_cast<uint16_t>(length));
            XorIfAllowed(c, kScrambleConstant);
        } else {
            char neighbour = text[j + 1];
            XorIfAllowed(c, static_cast<uint16_t>(length));
            XorIfAllowed(c, static_cast<uint16_t>(j));
            XorIfAllowed(c, static_cast<uint8_t>(neighbour));
        }
        text[j] = c;
    }
}

void EncodePassword(char* text) {
    AnsiUpper(text);
    ScrambleText(text);
}
