// The shuffle as a person sees it over several evenings: the built saver, run three times on
// one folder, shows every picture once before any picture comes back, each run going on
// where the last one stopped. Each picture is one flat colour, so the centre of a snapshot
// taken every quarter second says which picture is on screen.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "saver_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 500;
constexpr int kSampleMs = 250;

uint32_t ColourOf(int picture) {
    return static_cast<uint32_t>((picture & 0xFF) << 16 | ((picture >> 8) * 100 + 50) << 8 | 200);
}

class ShuffleRunTest : public saver_run::SaverRunTest {
  protected:
    void SetUp() override {
        Use(saver_run::MachineWith("[screen]\nwidth = 64\nheight = 48\nbits = 24\n"));
        folder = machine->prefix() / "home/Fotos";
        fs::create_directories(folder);
        for (int i = 0; i < kPictures; ++i) {
            saver_test::BmpPicture flat;
            flat.width = 8;
            flat.height = 8;
            flat.bitCount = 24;
            uint32_t colour = ColourOf(i);
            for (int p = 0; p < 64; ++p)
                flat.pixels.insert(flat.pixels.end(),
                                   {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
            char name[16];
            std::snprintf(name, sizeof name, "P%03d.BMP", i);
            machine->WriteFile(fs::relative(folder / name, machine->prefix()),
                               saver_test::BmpFile(flat));
        }
        for (int i = 0; i < kPictures; ++i) pictureOf[ColourOf(i)] = i;
    }

    // One front-end run of `seconds`: the pictures it showed, in order.
    std::vector<int> ShowsOfOneRun(int seconds) {
        const int end = seconds * 1000;
        std::string script = saver_run::SnapshotsEvery(kSampleMs, end, kSampleMs, "s");
        script += "at " + std::to_string(end + 1) + " key SPACE\n";
        auto run = Run(script, {"--pictures", folder.string()});
        EXPECT_EQ(run.status, 0) << run.errors;
        std::vector<int> shows;
        uint32_t previous = 0;
        for (uint32_t colour : Centres(ShotNames(kSampleMs, end, kSampleMs, "s"))) {
            auto known = pictureOf.find(colour);
            if (known != pictureOf.end() && colour != previous) shows.push_back(known->second);
            previous = colour;
        }
        return shows;
    }

    fs::path folder;
    std::map<uint32_t, int> pictureOf;
};

TEST_F(ShuffleRunTest, ThreeRunsShowEveryPictureOnceBeforeAnyComesBack) {
    Options("SlideTime=1\nTransitions=FALSE\nShowFileName=FALSE\nCdromDrive=E\nSmallestBitmap=1\n");
    std::vector<int> shows;
    std::vector<size_t> perRun;
    for (int run = 0; run < 3; ++run) {
        // Each run starts on control.ini as the last one left it.
        std::vector<int> these = ShowsOfOneRun(run < 2 ? 260 : 320);
        perRun.push_back(these.size());
        shows.insert(shows.end(), these.begin(), these.end());
    }
    ASSERT_GE(shows.size(), size_t(kPictures)) << perRun[0] << " " << perRun[1] << " " << perRun[2];
    std::map<int, int> times;
    for (int i = 0; i < kPictures; ++i) ++times[shows[i]];
    EXPECT_EQ(times.size(), size_t(kPictures));
    for (const auto& [picture, count] : times) EXPECT_EQ(count, 1) << "picture " << picture;
    for (size_t n : perRun) EXPECT_GT(n, 100u) << "a run showed too few to count";
}

}  // namespace
