// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/notesinstep/journalrecord.h"

#include <QByteArray>

#include <vector>

namespace annotations {

// Where the changes of one note or bookmark lead, from every machine's
// records of it: the versions no change has replaced yet (the heads). One
// head is the note in step; more are a conflict, the note changed on two
// machines before either saw the other.
//
// Changes are taken in clock order, which a logical clock makes an order in
// which every change comes after the ones its machine had read. A change
// replacing a head takes its place; one whose versions were all replaced
// already was made beside another change and becomes a head of its own; the
// same text reached twice is one head.
struct SlotState {
    // Each head with the latest record that reached it (none for the empty
    // version the slot starts with), by (clock, machine).
    struct Head {
        QByteArray version;
        const JournalRecord* record = nullptr;
    };
    std::vector<Head> heads;
    // Every version the records name, reached or replaced.
    std::vector<QByteArray> known;

    bool isConflict() const { return heads.size() > 1; }
    // The head shown: the latest by the clock.
    const Head& shown() const { return heads.back(); }
    bool hasHead(const QByteArray& version) const;
    bool knows(const QByteArray& version) const;
};

// Whether `a` comes before `b` in the merge's order.
bool comesBefore(const JournalRecord& a, const JournalRecord& b);

// The state the records of one slot lead to; `records` are in any order and
// stay where they are while the state is used.
SlotState mergeSlot(const std::vector<const JournalRecord*>& records);

} // namespace annotations
