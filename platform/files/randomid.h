// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace platform {

// `bytes` bytes from the system's source of randomness, as lowercase hex:
// a name no other machine or run will make again.
QString randomHexId(int bytes);

} // namespace platform
