// A machine for the picture-source tests, with helpers to lay out files on its drives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <win/windows.h>
#include <winhost/testing.h>

class SourcesTest : public ::testing::Test {
  protected:
    void Machine(
        const std::string& ini = std::string(winhost::testing::TestMachine::DefaultIni())) {
        machine_.reset();
        machine_ = std::make_unique<winhost::testing::TestMachine>(ini);
    }
    void SetUp() override { Machine(); }
    void TearDown() override { machine_.reset(); }

    // A file on drive C, e.g. File("PICS/TRIP/A.BMP").
    void File(const std::string& relative, const std::string& bytes = "BM") {
        machine_->WriteFile(std::filesystem::path("drive_c") / relative, bytes);
    }
    void Folder(const std::string& relative) {
        std::filesystem::create_directories(machine_->driveC() / relative);
    }
    std::string Catalog() { return machine_->ReadFile("drive_c/windows/lumisca.ini"); }
    void WriteCatalog(const std::string& text) {
        machine_->WriteFile("drive_c/windows/lumisca.ini", text);
    }

    std::unique_ptr<winhost::testing::TestMachine> machine_;
};
