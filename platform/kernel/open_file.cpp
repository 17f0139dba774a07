// OpenFile: open, test, create or delete a file, with the system's search for a bare name
// (the current folder, then the Windows directory, then its SYSTEM folder).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <win/dos.h>
#include <win/kernel.h>
#include <winhost/machine.h>
#include <winhost/paths.h>

#include "drive/drive.h"
#include "drive/file_handles.h"
#include "host_errors.h"
#include "open_files.h"

using namespace winhost;

namespace {

bool IsBareName(const char* name) {
    return !std::strpbrk(name, ":\\/");
}

bool IsRegularFile(const std::string& windowsPath) {
    DWORD error = NO_ERROR;
    auto host = ResolvePath(windowsPath, &error);
    struct stat info;
    return host && drive::StatResolved(*host, &info) && S_ISREG(info.st_mode);
}

// The file a name stands for: a bare name is looked for along the search path; anything
// else (and a bare name found nowhere) is taken as given.
std::string Locate(const char* name, UINT style) {
    if (!IsBareName(name) || (style & (OF_CREATE | OF_PARSE))) return name;
    const std::string& windows = Config().windowsDirectory;
    const std::string candidates[] = {name, windows + "\\" + name, windows + "\\SYSTEM\\" + name};
    for (const std::string& candidate : candidates)
        if (IsRegularFile(candidate)) return candidate;
    return name;
}

void Describe(LPOFSTRUCT info, const std::string& path, DWORD error) {
    if (!info) return;
    info->cBytes = sizeof(OFSTRUCT);
    info->nErrCode = static_cast<WORD>(error);
    auto full = FullWindowsPath(path);
    std::string shown = full ? *full : path;
    lstrcpynA(info->szPathName, shown.c_str(), OFS_MAXPATHNAME);
    info->fFixedDisk = 0;
    if (shown.size() > 1 && shown[1] == ':')
        if (auto drive = drive::DriveAt(shown[0] - 'A'))
            info->fFixedDisk = drive->WindowsType() == DRIVE_FIXED;
}

HFILE Fail(LPOFSTRUCT info, const std::string& path, DWORD error) {
    Describe(info, path, error);
    SetLastError(error);
    return HFILE_ERROR;
}

}  // namespace

extern "C" {

HFILE WINAPI OpenFile(LPCSTR fileName, LPOFSTRUCT reOpenBuff, UINT style) {
    if (!fileName) return Fail(reOpenBuff, "", ERROR_PATH_NOT_FOUND);
    std::string path = (style & OF_REOPEN) && reOpenBuff ? std::string(reOpenBuff->szPathName)
                                                         : Locate(fileName, style);
    if (style & OF_PARSE) {
        Describe(reOpenBuff, path, NO_ERROR);
        return 0;
    }
    if (style & OF_DELETE) {
        if (!DeleteFileA(path.c_str())) return Fail(reOpenBuff, path, GetLastError());
        Describe(reOpenBuff, path, NO_ERROR);
        return 1;
    }
    int mode = static_cast<int>(style & 0x73);
    HFILE file = OpenHostFile(path.c_str(), mode, (style & OF_CREATE) != 0, 0);
    if (file == HFILE_ERROR) return Fail(reOpenBuff, path, GetLastError());
    Describe(reOpenBuff, path, NO_ERROR);
    if (style & OF_EXIST) _lclose(file);
    return file;
}

}  // extern "C"
