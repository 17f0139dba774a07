// A promise of the code under a fuzzer: a broken one ends the run, so that the fuzzer keeps
// the input.
#pragma once

#include <cstdlib>

namespace fuzz_support {

inline void Check(bool promise) {
    if (!promise) std::abort();
}

}  // namespace fuzz_support
