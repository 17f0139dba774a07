// A fresh folder for one test of the DOS services, named as programs name it ("C:\T1\"),
// made by each target in its own way: on winhost a folder of the test machine's drive C,
// on Win32 a folder under the system's temporary folder. The tests themselves use only
// what programs use: <win/windows.h> and <win/dos.h>.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TestFolder {
  public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& Path() const { return path; }  // ends with a backslash
    // A file below the folder ("A\B\C.TXT": its folders are made too). `readOnly` makes it
    // read-only as the target's files are. Returns its full path.
    std::string Write(const std::string& relative, const std::string& bytes,
                      bool readOnly = false) const;
    std::string Folder(const std::string& relative) const;

    struct Target;

  private:
    std::shared_ptr<Target> target;
    std::string path;
};
