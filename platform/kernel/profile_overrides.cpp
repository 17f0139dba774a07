/*
 * Keeps profile values set from outside the files in one in-memory map, which the profile
 * functions consult alongside the file. Setting, finding and forgetting build the same case-folded
 * key and take the same mutex, so they may be called from different threads. A machine reset
 * empties the map.
 */
#include "profile_override_lookup.h"

#include <winhost/machine.h>

#include <map>
#include <mutex>
#include <tuple>

#include "ansi_case.h"

namespace winhost {
namespace {

using Key = std::tuple<std::string, std::string, std::string>;

struct Overrides {
    std::mutex mutex;
    std::map<Key, ProfileValue> values;
};

// Never destroyed, so calls made while static objects are being torn down still find a live mutex
// and map.
Overrides& State() {
    static Overrides* state = new Overrides;
    return *state;
}

ResetHook forgetOverrides([] {
    std::lock_guard lock(State().mutex);
    State().values.clear();
});

std::string Folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(AnsiToUpper(static_cast<unsigned char>(c)));
    return out;
}

// Only the last part of the path counts: "C:\WINDOWS\Win.ini" and "WIN.INI" give the same key,
// whatever the folder.
Key KeyOf(std::string_view file, std::string_view section, std::string_view key) {
    size_t cut = file.find_last_of(":\\/");
    if (cut != std::string_view::npos) file.remove_prefix(cut + 1);
    return {Folded(file), Folded(section), Folded(key)};
}

}  // namespace

void SetProfileValue(std::string_view file, std::string_view section, std::string_view key,
                     std::string value, ProfileOverride strength) {
    std::lock_guard lock(State().mutex);
    State().values[KeyOf(file, section, key)] = ProfileValue{std::move(value), strength};
}

std::optional<ProfileValue> FindProfileValue(std::string_view file, std::string_view section,
                                             std::string_view key) {
    std::lock_guard lock(State().mutex);
    if (State().values.empty()) return std::nullopt;
    auto it = State().values.find(KeyOf(file, section, key));
    if (it == State().values.end()) return std::nullopt;
    // Returned as a copy, since another thread may erase the entry once the lock is gone.
    return it->second;
}

void ForgetProfileValue(std::string_view file, std::string_view section, std::string_view key) {
    std::lock_guard lock(State().mutex);
    State().values.erase(KeyOf(file, section, key));
}

}  // namespace winhost
