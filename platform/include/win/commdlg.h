// placeholder: filled in by the commdlg area of winhost
#pragma once
#include <win/windef.h>
