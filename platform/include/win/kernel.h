// placeholder: filled in by the kernel area of winhost
#pragma once
#include <win/windef.h>
