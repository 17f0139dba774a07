// The prefix holds the machine's settings, the saver's password among them: the folders the
// layer makes in it are the owner's alone.
#pragma once

#include <filesystem>

namespace winhost {

// Makes `folder` and every missing folder above it with mode 0700; folders that exist keep
// their mode. False when `folder` is not there afterwards.
bool CreatePrivateFolders(const std::filesystem::path& folder);

}  // namespace winhost
