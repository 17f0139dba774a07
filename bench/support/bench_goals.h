// What every saver benchmark shares: its goals, each printed once at the end of the run as
// GOAL MET or GOAL MISSED with the ratio measured, and the check that a path where the
// program works (a decode, a scan) never waited for the next millisecond.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <winhost/testing.h>

namespace bench_goals {

struct Goal {
    double ratio;
    double bound;
    bool atLeast;
};

inline std::map<std::string, Goal>& Goals() {
    static auto* goals = [] {
        auto* made = new std::map<std::string, Goal>;
        std::atexit([] {
            std::printf("\n");
            for (const auto& [what, goal] : Goals()) {
                bool met = goal.atLeast ? goal.ratio >= goal.bound : goal.ratio <= goal.bound;
                std::printf("GOAL %s  %s: %.3f (goal %s %.2f)%s\n", met ? "MET   " : "MISSED",
                            what.c_str(), goal.ratio, goal.atLeast ? ">=" : "<=", goal.bound,
                            std::getenv("WINHOST_BENCH_SMALL") ? " [small size]" : "");
            }
            std::fflush(stdout);
        });
        return made;
    }();
    return *goals;
}

// The last figure measured for a goal is the one printed. A ratio of 0 or less means the
// peer could not be timed on this machine; the goal is then not printed.
inline void AtLeast(const std::string& what, double ratio, double bound) {
    if (ratio > 0) Goals()[what] = Goal{ratio, bound, true};
}
inline void AtMost(const std::string& what, double ratio, double bound) {
    if (ratio > 0) Goals()[what] = Goal{ratio, bound, false};
}

// Counts the waits of one work path: a wait fails the benchmark (the smoke run then
// fails), since a program working between its looks must never be paced by them.
class NoWaits {
  public:
    NoWaits() : before_(winhost::testing::IdleWaits()) {}
    // True when the path waited; the benchmark is then failed.
    bool Check(benchmark::State& state) const {
        uint64_t waits = winhost::testing::IdleWaits() - before_;
        state.counters["waits"] = static_cast<double>(waits);
        if (waits == 0) return false;
        state.SkipWithError("the work path waited for the next millisecond");
        return true;
    }

  private:
    uint64_t before_;
};

}  // namespace bench_goals
