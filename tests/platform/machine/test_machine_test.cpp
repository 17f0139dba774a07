// TestMachine: its prefix goes when the process ends, however it ends, and only the process
// that made it removes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <win/windows.h>
#include <winhost/testing.h>

namespace {

using winhost::testing::TestMachine;

TEST(TestMachineDeathTest, AMachineLeftAliveGoesWhenTheProcessEnds) {
    GTEST_FLAG_SET(death_test_style, "fast");
    struct Ending {
        const char* how;
        void (*end)();
        int status;
    };
    const Ending endings[] = {
        {"exit", [] { std::exit(3); }, 3},
        {"ExitProcess", [] { ExitProcess(4); }, 4},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.how);
        TestMachine parent;
        std::filesystem::path record = parent.prefix() / "child-prefix";
        auto child = [&] {
            auto* kept = new TestMachine;  // never destroyed, as a benchmark's is
            std::ofstream(record) << kept->prefix().string();
            ending.end();
        };
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(ending.status), "");
        std::ifstream in(record);
        std::string childPrefix;
        ASSERT_TRUE(std::getline(in, childPrefix));
        EXPECT_FALSE(std::filesystem::exists(childPrefix)) << childPrefix;
        // The child knew the parent's machine too, and left it.
        EXPECT_TRUE(std::filesystem::exists(parent.prefix() / "machine.ini"));
    }
}

}  // namespace
