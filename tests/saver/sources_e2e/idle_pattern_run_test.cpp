// Every picture source failed: the built saver draws the idle pattern on each tick, in the
// pattern's own colours on black, erases it again, and turns to erasing as soon as input
// comes while it draws.
#include <string>

#include "saver_run.h"

namespace {

using saver_run::ExitTime;
using saver_run::MachineWith;
using saver_run::ScreenStats;
using saver_run::SnapshotsEvery;

class IdlePatternRunTest : public saver_run::SaverRunTest {
  protected:
    // No CD-ROM drive is searched and the default disk's complete catalog lists no
    // pictures: the first tick finds no pictures, the second one every source tried.
    void SetUp() override {
        Use(MachineWith());
        Options("CdromDrive=E\n");
        WriteCatalog("[C:\\]\nScanned=complete\n");
    }
};

constexpr int kStep = 20;

TEST_F(IdlePatternRunTest, EachTickDrawsThePatternInItsColoursAndErasesIt) {
    auto run = Run(SnapshotsEvery(kStep, 8000, kStep, "t") + "at 8010 key SPACE\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<ScreenStats> stats = Stats(ShotNames(kStep, 8000, kStep, "t"));
    int patterns = 0, blackAfterTrails = 0;
    bool drawing = false, sawTrails = false;
    for (const ScreenStats& s : stats) {
        ASSERT_GE(s.nonBlack, 0);
        EXPECT_EQ(s.other, 0);  // nothing but the points' colours on black
        if (s.nonBlack > 500 && !drawing) ++patterns;
        if (s.nonBlack > 500) drawing = true, sawTrails = true;
        if (s.nonBlack < 20) drawing = false;
        if (s.nonBlack == 0 && sawTrails) ++blackAfterTrails;
    }
    EXPECT_GE(patterns, 4);          // a new pattern on each tick, one after the other
    EXPECT_GT(blackAfterTrails, 0);  // the screen black again once the trails are erased
    EXPECT_EQ(CatalogText(), "[C:\\]\nScanned=complete\n");
}

// The same run up to a moment when trails are growing, and then a key: from then on the
// trails only shrink, until the screen is black; a second key while they shrink ends the
// erasing at once with trails left.
TEST_F(IdlePatternRunTest, InputWhileThePatternDrawsTurnsItToErasingAtOnce) {
    auto undisturbed = Run(SnapshotsEvery(kStep, 4000, kStep, "u") + "at 4010 key SPACE\n");
    ASSERT_EQ(undisturbed.status, 0) << undisturbed.errors;
    std::vector<ScreenStats> growth = Stats(ShotNames(kStep, 4000, kStep, "u"));
    int keyAt = 0;
    for (size_t i = 0; i + 3 < growth.size() && keyAt == 0; ++i)
        if (growth[i].nonBlack > 300 && growth[i + 3].nonBlack > growth[i].nonBlack + 100)
            keyAt = static_cast<int>(i + 1) * kStep;
    ASSERT_GT(keyAt, 0) << "no pattern was drawing in the first four seconds";

    // Snapshots at and after the key, in the script before the key at the same moment.
    auto stopped = Run(SnapshotsEvery(keyAt, keyAt + 3000, 10, "s") + "at " +
                       std::to_string(keyAt) + " key SPACE\n");
    ASSERT_EQ(stopped.status, 0) << stopped.errors;
    uint64_t exitAt = ExitTime(stopped);
    ASSERT_LT(exitAt, static_cast<uint64_t>(keyAt + 3000)) << stopped.transcript;
    std::vector<ScreenStats> after = Stats(ShotNames(keyAt, static_cast<int>(exitAt) - 1, 10, "s"));
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(after[0].nonBlack, growth[keyAt / kStep - 1].nonBlack);  // the same run so far
    for (size_t i = 1; i < after.size(); ++i) EXPECT_LE(after[i].nonBlack, after[i - 1].nonBlack);
    EXPECT_LT(after[1].nonBlack, after[0].nonBlack);
    EXPECT_EQ(after.back().nonBlack, 0);

    // A second key while trails are still being erased: the saver closes at once, long
    // before the erasing chain would have met, with trails left.
    ASSERT_GT(after[1].nonBlack, 0);
    int secondAt = keyAt + 10;
    ASSERT_GT(exitAt, static_cast<uint64_t>(secondAt + 100));
    auto twice = Run("at " + std::to_string(keyAt) + " key SPACE\nat " + std::to_string(secondAt) +
                     " snapshot second\nat " + std::to_string(secondAt) + " key SPACE\n");
    ASSERT_EQ(twice.status, 0) << twice.errors;
    EXPECT_LE(ExitTime(twice), static_cast<uint64_t>(secondAt + 10)) << twice.transcript;
    EXPECT_GT(Stats({"second"})[0].nonBlack, 0);
}

}  // namespace
