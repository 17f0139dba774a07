// placeholder: filled in by the dialog area of winhost
#pragma once
#include <win/windef.h>
