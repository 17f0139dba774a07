/*
 * Turns the host names of one folder into 8.3 names that are unique within it. AssignShortNames
 * first tries the cheap case, where all names are valid and no two agree in upper case. Otherwise
 * valid names claim their upper-case form in a set of taken names, and the rest draw hashed
 * aliases from ShortAlias until one is free. Each result stays at the index of its host name.
 */
#include "drive/short_names.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_set>

#include <winhost/fnv_hash.h>

namespace winhost::kernel {
namespace {

bool IsShortNameChar(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // Bytes from 0x80 up fail as well, so a two-byte UTF-8 letter becomes two underscores in
    // Clean.
    return c != 0 && std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) !=
                         std::string_view::npos;
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The characters of `part` that a short name can hold, upper case; blanks and dots dropped,
// anything else DOS cannot hold becomes "_".
std::string Clean(std::string_view part) {
    std::string out;
    for (char c : part) {
        if (c == ' ' || c == '.') continue;
        out.push_back(IsShortNameChar(static_cast<unsigned char>(c)) ? Upper(c) : '_');
    }
    return out;
}

// The name's hash, then the round's four bytes, low first.
uint32_t NameHash(std::string_view text, unsigned round) {
    uint32_t hash = Fnv1a<uint32_t>(text);
    for (int i = 0; i < 4; ++i)
        hash = Fnv1aStep(hash, static_cast<unsigned char>(round >> (8 * i)));
    return hash;
}

}  // namespace

bool IsValidShortName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Splitting at the first dot leaves a second one in the extension, where the character test
    // rejects it: "a.b.c" has the extension "b.c".
    size_t dot = name.find('.');
    std::string_view stem = name.substr(0, dot);
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (stem.empty() || stem.size() > 8) return false;
    if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
    for (char c : stem)
        if (!IsShortNameChar(static_cast<unsigned char>(c))) return false;
    for (char c : ext)
        if (!IsShortNameChar(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string UpperShortName(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = Upper(c);
    return out;
}

std::string ShortAlias(std::string_view hostName, unsigned round) {
    // Leading dots belong to no part (".profile" has the stem "profile").
    std::string_view name = hostName;
    while (!name.empty() && name.front() == '.') name.remove_prefix(1);
    // Here the last dot counts: "archive.tar.gz" gives the stem "ARCHIVETAR" and the extension
    // "GZ", so its alias is "ARC~", four characters and ".GZ".
    size_t dot = name.rfind('.');
    std::string stem = Clean(name.substr(0, dot));
    std::string ext = dot == std::string_view::npos ? std::string() : Clean(name.substr(dot + 1));
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The untouched host name is hashed, so case, leading dots and characters that Clean drops
    // still tell names apart.
    uint32_t hash = NameHash(hostName, round);
    std::string tail = "~";
    for (int i = 0; i < 4; ++i) {
        // Base 36, lowest digit first: a hash of 37 would give "1100".
        tail.push_back(kDigits[hash % 36]);
        hash /= 36;
    }
    std::string alias = stem.substr(0, 3) + tail;
    if (!ext.empty()) alias += "." + ext.substr(0, 3);
    return alias;
}

std::vector<std::string> AssignShortNames(const std::vector<std::string>& hostNames) {
    std::vector<std::string> result(hostNames.size());
    // A folder of valid 8.3 names, none the same as another but for case (a camera's, a
    // scanner's), keeps every name: told by sorting the upper-case names, without the set.
    bool allValid = true;
    for (size_t i = 0; i < hostNames.size() && allValid; ++i) {
        allValid = IsValidShortName(hostNames[i]);
        if (allValid) result[i] = UpperShortName(hostNames[i]);
    }
    if (allValid) {
        std::vector<const std::string*> uppers(result.size());
        // Pointers are sorted instead of the names, because `result` must stay in the order of
        // `hostNames`.
        for (size_t i = 0; i < result.size(); ++i) uppers[i] = &result[i];
        std::sort(uppers.begin(), uppers.end(),
                  [](const std::string* a, const std::string* b) { return *a < *b; });
        bool unique = std::adjacent_find(uppers.begin(), uppers.end(),
                                         [](const std::string* a, const std::string* b) {
                                             return *a == *b;
                                         }) == uppers.end();
        if (unique) return result;
        for (std::string& name : result) name.clear();
    }
    std::vector<size_t> order(hostNames.size());
    std::iota(order.begin(), order.end(), 0);
    // Byte order keeps the order in which the folder was listed from deciding who wins a clash.
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return hostNames[a] < hostNames[b]; });
    std::unordered_set<std::string> taken;
    taken.reserve(hostNames.size() * 2);
    std::vector<size_t> aliased;
    // Valid 8.3 names first: they keep their names whatever else the folder holds.
    for (size_t i : order) {
        if (IsValidShortName(hostNames[i])) {
            std::string upper = UpperShortName(hostNames[i]);
            // Of "README" and "readme" the first in byte order, "README", keeps the name; the
            // other fails to insert and falls through to an alias.
            if (taken.insert(upper).second) {
                result[i] = std::move(upper);
                continue;
            }
        }
        aliased.push_back(i);
    }
    for (size_t i : aliased) {
        // An alias is itself a valid 8.3 name, so it can clash with a real file's name as well as
        // with another alias; `taken` holds both kinds.
        for (unsigned round = 0;; ++round) {
            std::string alias = ShortAlias(hostNames[i], round);
            if (taken.insert(alias).second) {
                result[i] = std::move(alias);
                break;
            }
        }
    }
    return result;
}

}  // namespace winhost::kernel
