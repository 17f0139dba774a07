// placeholder: filled in by the mmsystem area of winhost
#pragma once
#include <win/windef.h>
