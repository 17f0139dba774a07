// A fresh folder under the temporary folder for one test, removed with what it holds.
#pragma once

#include <win/windows.h>

#include <string>

class TestFolder {
  public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& Path() const { return path; }  // ends with a backslash
    std::string Write(const std::string& name, const std::string& bytes,
                      DWORD attributes = FILE_ATTRIBUTE_NORMAL) const;
    std::string Folder(const std::string& name) const;

  private:
    std::string path;
};
