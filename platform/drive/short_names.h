// The 8.3 names under which DOS programs see host files.
//
// The rule is stable: a host name that already is a valid 8.3 name is presented as it is
// (in upper case) and never changes; a long name gets an alias made from the name itself:
// up to three characters of its stem, "~", four characters of a hash of the whole host
// name (in 0-9 and A-Z), and up to three characters of its extension ("Holiday
// Pictures.jpeg" becomes "HOL~" + four characters + ".JPE"). So a file keeps its name when others
// come or go. When two names would come out the same (two host names differing only in case, or a
// hash collision), the host names are taken in byte order and each later one hashes again with a
// round number until its alias is free: the same folder contents give the same names every time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace winhost::kernel {

// True for a name DOS can hold as it is: a stem of 1 to 8 and an optional extension of 1 to
// 3 characters DOS allows in names (letters of either case count as upper case).
bool IsValidShortName(std::string_view name);

// The upper-case form of a valid short name.
std::string UpperShortName(std::string_view name);

// The alias of a long name in collision round `round` (0 first).
std::string ShortAlias(std::string_view hostName, unsigned round);

// The 8.3 names of the entries of one folder, in the order of `hostNames`.
std::vector<std::string> AssignShortNames(const std::vector<std::string>& hostNames);

}  // namespace winhost::kernel
