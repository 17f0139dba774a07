// DOS's 8.3 wildcard matching: the pattern is laid out as the 8 + 3 fields of a file
// control block ("*" fills the rest of its field with "?"; a pattern without a dot has an
// empty extension, so "*" matches only names without one and "*.*" matches every name),
// and each field position matches when the pattern has "?" there or the same character,
// without regard to case. Names are 8.3 names.
#pragma once

#include <string>
#include <string_view>

namespace winhost::dos {

// The 11-character field form of a pattern or a name ("*.BMP" -> "????????BMP").
std::string FieldForm(std::string_view patternOrName);

bool MatchesFieldForm(std::string_view fieldPattern, std::string_view name);

inline bool WildcardMatch(std::string_view pattern, std::string_view name) {
    return MatchesFieldForm(FieldForm(pattern), name);
}

}  // namespace winhost::dos
