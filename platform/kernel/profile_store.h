// Profile files as every process sees them: the file, and the journal of writes beside it
// that every reader applies. The read-modify-write of one change holds a lock between
// processes, so that writers of different keys lose nothing.
#pragma once

#include <filesystem>
#include <functional>

#include <win/kernel.h>

#include "profile_journal.h"
#include "profile_text.h"

namespace winhost {

// Calls `use` with the text of `host` as it stands now (a missing file reads as empty).
// False, with *error, when the file cannot be read.
bool ReadProfile(const std::filesystem::path& host,
                 const std::function<void(const ProfileText&)>& use, DWORD* error);

// Makes one change. Once this returns true the change survives the process being killed;
// the file itself is rewritten from the journal within a second, or sooner.
bool WriteProfile(const std::filesystem::path& host, const JournalEntry& change, DWORD* error);

// Rewrites `host` now if it has journalled changes.
bool FlushProfile(const std::filesystem::path& host, DWORD* error);

// Called before a file's bytes are reached by other calls than the profile calls (opened,
// copied): when writes of this or another program wait in its journal, they are folded into
// the file first, so that its bytes are what the profile calls read. Costs a look at the
// journal's name for any other file.
void FoldProfileJournal(const std::filesystem::path& host);

}  // namespace winhost
