// placeholder: filled in by the user area of winhost
#pragma once
#include <win/windef.h>
