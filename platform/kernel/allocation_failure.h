// The test switch that makes the n-th allocation fail (winhost::testing::FailAllocation),
// shared by the near heap, global memory and DOS memory.
#pragma once

namespace winhost {

// Counts one allocation; true when this one is the allocation a test asked to fail.
bool AllocationShouldFail();

}  // namespace winhost
