// Values a front-end gives a program's profile keys without writing them into the file: a
// default the file's own value replaces, or a value that stands whatever the file says.
// Keys are matched by the file's name without its folder, section and key, regardless of
// case. The machine's reset forgets them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#pragma GCC visibility push(default)  // winhost/visibility.h

namespace winhost {

enum class ProfileOverride {
    WhenMissing,  // read when the file has no such key
    Always,       // read instead of the file's value
};

void SetProfileValue(std::string_view file, std::string_view section, std::string_view key,
                     std::string value, ProfileOverride strength);

// The value set for a key, and whether it stands over the file's own.
struct ProfileValue {
    std::string value;
    ProfileOverride strength;
};
std::optional<ProfileValue> FindProfileValue(std::string_view file, std::string_view section,
                                             std::string_view key);

}  // namespace winhost

#pragma GCC visibility pop
