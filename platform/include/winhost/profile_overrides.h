// Values a front-end gives a program's profile keys for one run, without writing them into
// the file: a default the file's own value replaces, or a value that stands whatever the file
// says. A program that writes such a key back with the value given leaves the file as it was
// (the value was the run's, not the person's); one that writes another value has it written
// and the given value forgotten. Keys are matched by the file's name without its folder,
// section and key, regardless of case. The machine's reset forgets them.
#pragma once

#include <string>
#include <string_view>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

namespace winhost {

enum class ProfileOverride {
    WhenMissing,  // read when the file has no such key
    Always,       // read instead of the file's value
};

void SetProfileValue(std::string_view file, std::string_view section, std::string_view key,
                     std::string value, ProfileOverride strength);

}  // namespace winhost

#pragma GCC visibility pop
