// The encoding applied to every screen-saver password before it is stored or compared. It
// keeps the stored text printable and one line long; it hides the password from a casual
// look at control.ini and nothing more (it is not one-to-one and is compared without regard
// to case), so it is an obfuscation, not a protection.
#pragma once

#include <cstdint>

// The fixed character constant of the encoding.
constexpr uint8_t kScrambleConstant = 0x15;

// Upper-cases the text with the system's ANSI upper-casing, then scrambles it, in place.
void EncodePassword(char* text);

// Two passes over the text (one when it is one character long): forward, then backward,
// each character mixed with the length, its position and the neighbour already visited.
void ScrambleText(char* text);

// c becomes c ^ (low 8 bits of v) when that belongs to the allowed set; reports whether it did.
bool XorIfAllowed(char& c, uint16_t v);

// The allowed set: printable characters that a one-line profile value keeps as they are
// (no control character, no blank, none of [ ] = ; " ' #).
bool IsAllowedPasswordCharacter(uint8_t c);
