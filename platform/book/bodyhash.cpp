// SPDX-License-Identifier: GPL-3.0-or-later
#include "bodyhash.h"

#include <QByteArrayView>
#include <QCryptographicHash>

#include <algorithm>

namespace platform {

BodySha256 bodySha256(std::string_view utf8)
{
    // One hash object per thread, reset for each body: a book's worth of
    // bodies then costs no allocation each.
    thread_local QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.reset();
    hash.addData(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
    const QByteArrayView digest = hash.resultView();
    BodySha256 result{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(digest.data()), result.size(), result.begin());
    return result;
}

} // namespace platform
