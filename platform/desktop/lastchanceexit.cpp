// SPDX-License-Identifier: GPL-3.0-or-later
#include "lastchanceexit.h"

#include <cstdlib>
#include <utility>

namespace platform {
namespace {

std::function<void()>& pendingWork()
{
    // Never destroyed, so that it is still there when exit() runs the
    // handler, whatever order static objects go in.
    static auto* work = new std::function<void()>;
    return *work;
}

void runPendingWork()
{
    std::function<void()> work = std::exchange(pendingWork(), {});
    if (work)
        work();
}

} // namespace

void setLastChanceExit(std::function<void()> work)
{
    static const bool registered = std::atexit(runPendingWork) == 0;
    (void)registered;
    pendingWork() = std::move(work);
}

} // namespace platform
