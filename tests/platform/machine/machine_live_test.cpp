// The kernel's tables that the machine without machine.ini is read from: the CD-ROM drive
// table and the mount table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <winhost/machine.h>
#include <winhost/testing.h>

#include "machine/machine_live.h"

namespace {

// Hands literal copies of two kernel tables to the parsers and checks what they extract: sorted
// drive names from one, and a map from device path to mount point from the other. The second test
// also creates files and a link under a TestMachine prefix, because its answers depend on which
// device paths exist.
TEST(LiveMachine, OpticalDrivesInDeviceOrder) {
    const char* info =
        "CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n"
        "\n"
        "drive name:\t\tsr10\tsr2\tsr0\n"
        "drive speed:\t\t48\t24\t24\n";
    // The order is by number: a plain text sort would put sr10 before sr2.
    EXPECT_EQ(winhost::OpticalDriveNames(info), (std::vector<std::string>{"sr0", "sr2", "sr10"}));
    EXPECT_TRUE(winhost::OpticalDriveNames("").empty());
    EXPECT_TRUE(winhost::OpticalDriveNames("drive name:\n").empty());
}

TEST(LiveMachine, MountPointsByTheDevicesRealPath) {
    winhost::testing::TestMachine machine;
    machine.WriteFile("dev/sr0", "");
    machine.WriteFile("dev/sr1", "");
    std::filesystem::create_symlink("sr1", machine.prefix() / "dev/cdrom");
    const std::string dev = (machine.prefix() / "dev").string();
    std::string mounts = "proc /proc proc rw 0 0\n" + dev +
                         "/sr0 /media/My\\040Disc iso9660 ro 0 0\n" + dev +
                         "/cdrom /media/cdrom1 udf ro 0 0\n" + dev +
                         "/sr9 /media/gone iso9660 ro 0 0\n" + "broken-line\n";
    // Five lines give two entries: proc, the sr9 line without a device file and the broken line
    // are dropped.
    auto points = winhost::MountPointsOf(mounts);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[dev + "/sr0"], std::filesystem::path("/media/My Disc"));
    EXPECT_EQ(points[dev + "/sr1"], std::filesystem::path("/media/cdrom1"));  // through the link
}

// The live machine's screen is what the desktop's probe reports, else the default size:
// without a probe, when it finds no display, and when it reports no size.
TEST(LiveMachine, ScreenSizeFromTheDesktopsProbe) {
    winhost::testing::TestMachine machine;
    struct Case {
        winhost::ScreenSizeProbe probe;
        int width, height;
    };
    const Case cases[] = {
        {[](int* w, int* h) { return *w = 1920, *h = 1080, true; }, 1920, 1080},
        {[](int*, int*) { return false; }, 640, 480},
        {[](int* w, int* h) { return *w = 0, *h = 0, true; }, 640, 480},
        {nullptr, 640, 480},
    };
    winhost::ScreenSizeProbe desktops = winhost::SetScreenSizeProbe(nullptr);
    for (const Case& c : cases) {
        winhost::SetScreenSizeProbe(c.probe);
        winhost::MachineConfig config = winhost::LiveMachineConfig(machine.prefix());
        EXPECT_EQ(config.screen.width, c.width);
        EXPECT_EQ(config.screen.height, c.height);
        EXPECT_EQ(config.screen.bitsPerPixel, 32);
    }
    winhost::SetScreenSizeProbe(desktops);
    EXPECT_NE(desktops, nullptr) << "the window desktop registers its probe when winhost loads";
}

}  // namespace
