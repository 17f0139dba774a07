// placeholder: filled in by the dos area of winhost
#pragma once
#include <win/windef.h>
