// Volume labels as DOS stores them, and as directory searches hand them out: upper case, at
// most 11 characters, characters a label cannot hold replaced by "_", and with a dot after
// the 8th character when it is longer than 8 (TAVEX_PHOTO is found as TAVEX_PH.OTO).
#pragma once

#include <string>
#include <string_view>

namespace winhost::dos {

// The label in the form DOS stores it; empty when nothing of it is left.
std::string DosLabelForm(std::string_view label);

}  // namespace winhost::dos
