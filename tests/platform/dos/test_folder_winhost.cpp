// winhost's test folders: folders of drive C of one test machine, which every folder of a
// test shares (it has a CD-ROM drive D, so that the CD-ROM extensions serve one).
#include <filesystem>
#include <fstream>
#include <string>

#include <winhost/testing.h>

#include "test_folder.h"

using winhost::testing::TestMachine;

struct TestFolder::Target {
    Target()
        : machine(std::string(TestMachine::DefaultIni()) + "[drive D]\npath = cd\nkind = cdrom\n") {
    }
    TestMachine machine;
    int folders = 0;
};

namespace {

std::weak_ptr<TestFolder::Target> current;

std::filesystem::path HostPath(const std::filesystem::path& base, std::string relative) {
    for (char& c : relative)
        if (c == '\\') c = '/';
    return base / relative;
}

}  // namespace

TestFolder::TestFolder() {
    target = current.lock();
    if (!target) {
        target = std::make_shared<Target>();
        current = target;
    }
    std::string name = "T" + std::to_string(++target->folders);
    std::filesystem::create_directories(target->machine.driveC() / name);
    path = "C:\\" + name + "\\";
}

TestFolder::~TestFolder() = default;  // the machine removes its drives when it ends

std::string TestFolder::Write(const std::string& relative, const std::string& bytes,
                              bool readOnly) const {
    auto host = HostPath(target->machine.driveC() / path.substr(3, path.size() - 4), relative);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
    if (readOnly) std::filesystem::permissions(host, std::filesystem::perms::owner_read);
    return path + relative;
}

std::string TestFolder::Folder(const std::string& relative) const {
    std::filesystem::create_directories(
        HostPath(target->machine.driveC() / path.substr(3, path.size() - 4), relative));
    return path + relative;
}
