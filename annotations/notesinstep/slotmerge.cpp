// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/notesinstep/slotmerge.h"

#include <algorithm>

namespace annotations {

bool comesBefore(const JournalRecord& a, const JournalRecord& b)
{
    if (a.clock != b.clock)
        return a.clock < b.clock;
    return a.machine < b.machine;
}

bool SlotState::hasHead(const QByteArray& version) const
{
    return std::any_of(heads.begin(), heads.end(),
                       [&](const Head& head) { return head.version == version; });
}

bool SlotState::knows(const QByteArray& version) const
{
    return version.isEmpty() || std::find(known.begin(), known.end(), version) != known.end();
}

SlotState mergeSlot(const std::vector<const JournalRecord*>& records)
{
    std::vector<const JournalRecord*> ordered = records;
    std::sort(ordered.begin(), ordered.end(),
              [](const JournalRecord* a, const JournalRecord* b) { return comesBefore(*a, *b); });
    SlotState state;
    state.heads.push_back({QByteArray(), nullptr});
    const auto remember = [&state](const QByteArray& version) {
        if (!state.knows(version))
            state.known.push_back(version);
    };
    for (const JournalRecord* record : ordered) {
        const QByteArray version = record->version();
        // Every change comes after the slot's start, whatever it names: a
        // change whose earlier versions are in no file read still replaces
        // the nothing the slot began with.
        std::erase_if(state.heads, [&](const SlotState::Head& head) {
            return head.version != version &&
                   (!head.record || std::find(record->replaces.begin(), record->replaces.end(),
                                              head.version) != record->replaces.end());
        });
        // The head reached moves to the end: the latest by the clock.
        std::erase_if(state.heads,
                      [&](const SlotState::Head& head) { return head.version == version; });
        state.heads.push_back({version, record});
        remember(version);
        for (const QByteArray& replaced : record->replaces)
            remember(replaced);
    }
    return state;
}

} // namespace annotations
