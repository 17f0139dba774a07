// What tells a look at the clock or the queue that only repeats the last one from a look
// that follows work: the work mark that file reads and search steps make, and the pace of
// each kind of look.
#pragma once

#include <cstdint>

namespace winhost {

// Marks that the program had winhost do work (read a file, step a directory search): the
// next look at the clock or the queue follows work, and does not wait. Inline, as every
// file read makes it.
extern uint64_t workDone;
inline void NoteWork() {
    ++workDone;
}

// The pace of one kind of look (the clock, the queue) on the real clock. A look is bare when
// it begins under kBareLookGapNs after the last look of its kind returned, with no work
// marked since. A loop is idle once kIdleAfterLooks bare looks in a row have taken at least
// kIdleAfterNs: the program has done nothing but look for a millisecond, as a program
// waiting on the clock or the queue does, and only then may a look wait. (The count keeps a
// look that a busy machine held up from passing for a millisecond of looking.) A loop that
// works between its looks (decodes rows, steps a search, reads its file) reads or finds
// long before that, so it never waits.
class LookPace {
  public:
    LookPace() = default;
    // A pace that takes a loop for idle after `looks` bare looks over at least `ns`.
    constexpr LookPace(uint64_t looks, uint64_t ns) : idleAfterLooks_(looks), idleAfterNs_(ns) {}

    // At the start of every look on the real clock.
    void Began();
    bool Idle() const {
        return bareLooks_ >= idleAfterLooks_ && beganNs_ - bareSinceNs_ >= idleAfterNs_;
    }
    // At the end of every look on the real clock.
    void Returned();
    // When the last look returned, in nanoseconds of the steady clock since its epoch.
    uint64_t ReturnedNs() const { return returnedNs_; }
    void Forget() { returned_ = false; }

    // A loop of bare looks spends nanoseconds between them, even in a sanitizer build; a
    // row of real work between two looks takes longer than this.
    static constexpr uint64_t kBareLookGapNs = 2000;
    // More rows than a decoder goes between two reads of its file even where it compresses
    // best, and longer; short enough that an idle loop spins for a small share of its time.
    static constexpr uint64_t kIdleAfterLooks = 1000;
    static constexpr uint64_t kIdleAfterNs = 1000000;
    // A read of the clock that shows the millisecond the last one showed, bare, is a loop
    // waiting for the clock to move on: no loop reads the clock between pieces of work under
    // 2 us long (a scan reads it per folder, a decoder not at all). A tenth of the margin
    // above is plenty, and a busy wait of 40 ms steps (a wipe's) then spins for 0.1 ms of
    // each instead of 1 ms.
    static constexpr uint64_t kClockIdleAfterLooks = 100;
    static constexpr uint64_t kClockIdleAfterNs = 100000;

  private:
    uint64_t idleAfterLooks_ = kIdleAfterLooks;
    uint64_t idleAfterNs_ = kIdleAfterNs;
    bool returned_ = false;
    uint64_t bareLooks_ = 0;  // in the present run of bare looks
    uint64_t work_ = 0;
    uint64_t beganNs_ = 0;
    uint64_t returnedNs_ = 0;
    uint64_t bareSinceNs_ = 0;  // when the run of bare looks began
};

}  // namespace winhost
