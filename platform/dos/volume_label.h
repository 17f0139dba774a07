// Volume labels. A drive's label comes, in this order, from machine.ini's "label" (an empty
// one means the drive has none), from the disc (the ISO 9660 primary volume descriptor of
// the drive's image or optical device, read without mounting), or from the file
// ".winhost-label" at the drive's root (its first line). A drive without a disc has none.
// Directory searches hand it out as DOS stores labels: upper case, at most 11 characters,
// characters a label cannot hold replaced by "_", and with a dot after the 8th character
// when it is longer than 8 (TAVEX_PHOTO is found as TAVEX_PH.OTO).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace winhost::dos {

// The label as its source gives it; nullopt when the drive has none.
std::optional<std::string> RawVolumeLabel(int drive);

// The label in the form DOS stores it; empty when nothing of it is left.
std::string DosLabelForm(std::string_view label);

}  // namespace winhost::dos
