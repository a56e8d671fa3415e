// The menu classes name the platform layer's COM pointer without its namespace.
#pragma once

#include "core/platform/win32_com_ptr.h"

using platform::ComPtr;
