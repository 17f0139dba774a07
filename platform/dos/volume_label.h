// Volume labels. A drive's label comes, in this order, from machine.ini's "label" (an empty
// one means the drive has none), from the disc (the ISO 9660 primary volume descriptor of
// the drive's image or optical device, read without mounting), or from the file
// ".winhost-label" at the drive's root (its first line). A drive without a disc has none.
// Directory searches hand it out in the form DOS stores labels (doscore/label_form.h).
#pragma once

#include <optional>
#include <string>

namespace winhost::dos {

// The label as its source gives it; nullopt when the drive has none.
std::optional<std::string> RawVolumeLabel(int drive);

}  // namespace winhost::dos
