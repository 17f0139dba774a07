// placeholder: filled in by its owner
#pragma once
#include <win/windef.h>
