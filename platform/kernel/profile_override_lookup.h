// How the profile functions find the values a front-end gave (winhost/profile_overrides.h).
#pragma once

#include <winhost/profile_overrides.h>

#include <optional>
#include <string>
#include <string_view>

namespace winhost {

// The value set for a key, and whether it stands over the file's own.
struct ProfileValue {
    std::string value;
    ProfileOverride strength;
};
std::optional<ProfileValue> FindProfileValue(std::string_view file, std::string_view section,
                                             std::string_view key);
// A value the program has replaced with one of the person's.
void ForgetProfileValue(std::string_view file, std::string_view section, std::string_view key);

}  // namespace winhost
