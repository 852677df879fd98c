// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "feast/feasttable.h"

#include <QString>

#include <memory>

class QWidget;

namespace platform {
class BookDatabase;
class Platform;
} // namespace platform

namespace feast {

// What the wizard takes from the program: the platform, the community name
// kept between runs, the feast table, the open book and the window that owns
// the wizard.
struct FeastContext {
    platform::Platform& platform;
    QString& CommunityName;
    const FeastRows& FeastTable;
    std::shared_ptr<platform::BookDatabase> book;
    QWidget& window;
};

} // namespace feast
