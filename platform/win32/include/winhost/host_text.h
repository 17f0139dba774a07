// The portable declaration, shared with the host desktop's winhost.
#pragma once

#include "../../../include/winhost/host_text.h"
