// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/book/notechange.h"

namespace platform {

// Compares notes through toString(), which turns a null QVariant into empty text.
bool sameNote(const QVariant& a, const QVariant& b)
{
    return a.toString() == b.toString();
}

} // namespace platform
