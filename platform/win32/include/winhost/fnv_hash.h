// The portable declaration, shared with the host desktop's winhost.
#pragma once

#include "../../../include/winhost/fnv_hash.h"
