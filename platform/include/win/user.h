// placeholder: filled in by the user area of winhost (windows, messages, timers, input,
// hooks, menus, modules). Style constants live in <win/styles.h>.
#pragma once
#include <win/windef.h>
#include <win/styles.h>
