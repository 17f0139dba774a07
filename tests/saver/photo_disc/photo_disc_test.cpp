// A whole photo disc of the maker's, as an ISO 9660 image in a CD-ROM drive: image packs
// that ImageMagick wrote, beside the disc's start-up, information and overview packs, shown
// by the built saver. Pillow reads the same packs to say what the screen should show.
#include <cstdlib>
#include <set>
#include <string>

#include "saver_run.h"

namespace {

using saver_run::Entries;
using saver_run::MachineWith;
using saver_run::SnapshotsEvery;

class PhotoDiscRunTest : public saver_run::SaverRunTest {
  protected:
    // Makes a picture with ImageMagick and turns it into the pack at `pack` below the disc's
    // folder.
    void Pack(const std::string& picture, const std::string& pack) {
        std::filesystem::path png =
            machine->prefix() / "png" / (pack.substr(pack.rfind('/') + 1) + ".png");
        std::filesystem::path out = disc / pack;
        std::filesystem::create_directories(png.parent_path());
        std::filesystem::create_directories(out.parent_path());
        std::string make = "/usr/bin/convert " + picture + " " + png.string() +
                           " && /usr/bin/convert " + png.string() + " " + out.string();
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
    }
    std::filesystem::path disc;
};

TEST_F(PhotoDiscRunTest, ThePicturesOfAPhotoDiscShowUprightAndItsServicePacksNever) {
    Use(MachineWith(
        "[cdrom]\npresent = yes\n\n[drive D]\nimage = discs/photo.iso\nkind = cdrom\n"));
    disc = machine->prefix() / "disc";
    Pack("-size 768x512 gradient:orange-navy", "PHOTO_CD/IMAGES/IMG0001.PCD");
    Pack("-size 512x768 gradient:lime-purple", "PHOTO_CD/IMAGES/IMG0002.PCD");  // portrait
    Pack("-size 768x512 -define gradient:angle=90 gradient:white-teal",
         "PHOTO_CD/IMAGES/IMG0003.PCD");
    // The disc's own packs are written as image packs of a red picture: only their names
    // keep them off the screen.
    for (const char* service : {"STARTUP.PCD", "INFO.PCD", "OVERVIEW.PCD"})
        Pack("-size 768x512 xc:red", std::string("PHOTO_CD/") + service);
    std::filesystem::create_directories(machine->prefix() / "discs");
    std::string image = "/usr/bin/genisoimage -quiet -V TAVEX_PHOTO -o " +
                        (machine->prefix() / "discs/photo.iso").string() + " " + disc.string();
    ASSERT_EQ(std::system(image.c_str()), 0) << image;
    // In order, one second each, at the size of 384 x 256 (the default size mode).
    Options("Random=FALSE\nSlideTime=1\n");

    auto run = Run(SnapshotsEvery(250, 15000, 250, "t") + "at 15100 key SPACE\n");
    ASSERT_EQ(run.status, 0) << run.errors;

    // A disc of the maker's that is walked like any other: its catalog under its label.
    EXPECT_EQ(Catalog("TAVEX_PHOTO"),
              (Entries{{"Scanned", "complete"}, {"\\PHOTO_CD", "3"}, {"\\PHOTO_CD\\IMAGES", "3"}}));
    std::vector<std::filesystem::path> packs = {
        disc / "PHOTO_CD/IMAGES/IMG0001.PCD", disc / "PHOTO_CD/IMAGES/IMG0002.PCD",
        disc / "PHOTO_CD/IMAGES/IMG0003.PCD", disc / "PHOTO_CD/STARTUP.PCD"};
    std::set<int> seen;
    for (const auto& shown : Match(packs, ShotNames(250, 15000, 250, "t"))) {
        ASSERT_GE(shown.index, -1) << "the screen shows something that is none of the pictures";
        ASSERT_NE(shown.index, 3) << "a service pack was shown";
        if (shown.index < 0) continue;
        seen.insert(shown.index);
        if (shown.index == 1) {
            EXPECT_EQ(shown.width, 256);  // turned upright
            EXPECT_EQ(shown.height, 384);
        } else {
            EXPECT_EQ(shown.width, 384);
            EXPECT_EQ(shown.height, 256);
        }
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    // The pictures retired last are the disc's own pictures.
    for (const char* key : {"3rdLastShownFile", "2ndLastShownFile"})
        EXPECT_EQ(Option(key).rfind("D:\\PHOTO_CD\\IMAGES\\IMG000", 0), 0u)
            << key << "=" << Option(key);
}

}  // namespace
