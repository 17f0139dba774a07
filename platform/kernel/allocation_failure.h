// The switch that makes the n-th allocation fail (the test library's FailAllocation),
// shared by the near heap, global memory and DOS memory.
#pragma once

#include <winhost/visibility.h>

namespace winhost {

// Makes the n-th allocation from now on (1 = the next one) fail; 0 turns failing off.
WINHOST_TREE_CALL void SetAllocationFailure(int n);

// Counts one allocation; true when this one is the allocation a test asked to fail.
bool AllocationShouldFail();

}  // namespace winhost
