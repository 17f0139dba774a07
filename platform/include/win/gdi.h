// placeholder: filled in by the gdi area of winhost
#pragma once
#include <win/windef.h>
