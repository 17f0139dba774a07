// The Win32 build's test folders: a fresh folder under the temporary folder for each,
// removed with what it holds.
#include <win/windows.h>

#include <gtest/gtest.h>

#include <string>

#include "test_folder.h"

struct TestFolder::Target {};

namespace {

void RemoveTree(const std::string& folder) {
    // Files made read-only by a test are reset before they are deleted.
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            if (name == "." || name == "..") continue;
            std::string full = folder + name;
            SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full + "\\");
            else
                DeleteFileA(full.c_str());
        } while (FindNextFileA(search, &data));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// Makes every folder of `relative` below `base` up to its last backslash.
void MakeFolders(const std::string& base, const std::string& relative) {
    for (size_t cut = relative.find('\\'); cut != std::string::npos;
         cut = relative.find('\\', cut + 1))
        CreateDirectoryA((base + relative.substr(0, cut)).c_str(), nullptr);
}

}  // namespace

TestFolder::TestFolder() {
    // The folder itself is the claim on its name: tests run as parallel processes, and a
    // name taken from a temporary file and freed again can be handed to another test.
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    const std::string stem =
        std::string(base) + "w16-" + std::to_string(GetCurrentProcessId()) + "-";
    for (unsigned attempt = 0;; ++attempt) {
        std::string candidate = stem + std::to_string(attempt);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            path = candidate + "\\";
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS || attempt > 10000) {
            ADD_FAILURE() << "cannot make a test folder under " << base;
            return;
        }
    }
}

TestFolder::~TestFolder() {
    if (!path.empty()) RemoveTree(path);
}

std::string TestFolder::Write(const std::string& relative, const std::string& bytes,
                              bool readOnly) const {
    MakeFolders(path, relative);
    std::string full = path + relative;
    HANDLE file = CreateFileA(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return full;
}

std::string TestFolder::Folder(const std::string& relative) const {
    MakeFolders(path, relative + "\\");
    return path + relative;
}
