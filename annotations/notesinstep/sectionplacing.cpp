// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/notesinstep/sectionplacing.h"

#include "annotations/carriednotes/notematcher.h"
#include "platform/book/bookfile.h"
#include "platform/book/bookindex.h"

namespace annotations {

// Places record sections in two passes. The first compares each record's body hash with that of
// the section holding the same ID here, and a match settles the key at once. What is left becomes
// incoming notes, placed by the import's rules against a target read from the whole book, so that
// read is skipped when nothing is left. A key that finds no section is left out of the places, and
// the result is still true.
bool placeSections(platform::BookFile& book, const platform::BookIndex* open,
                   const std::map<QString, const RecordSection*>& sections, std::unordered_map<QString, qint64>* places,
                   QString* error)
{
    std::vector<QString> keys;
    std::vector<qint64> ids;
    for (const auto& [key, section] : sections) {
        keys.push_back(key);
        ids.push_back(section->id);
    }
    // Most records name a section of this very edition: its body's hash,
    // read for those sections alone (or held by the open book), says so
    // without reading the book.
    std::vector<QByteArray> hashes(ids.size());
    // A missing section and one without a body both leave an empty hash. This flag tells them
    // apart, so a record with an empty hash matches only a section that is here.
    std::vector<char> found(ids.size(), 0);
    if (open) {
        for (std::size_t k = 0; k < ids.size(); ++k) {
            if (const std::optional<std::size_t> at = open->indexOfId(ids[k])) {
                found[k] = 1;
                hashes[k] = bodySha256(*open, *at);
            }
        }
    } else if (!book.bodiesInParts(ids, [&](std::size_t at, std::optional<std::string_view> body) {
            found[at] = 1;
            hashes[at] = body ? bodySha256(QByteArrayView(body->data(), qsizetype(body->size())))
                              : QByteArray();
        })) {
        if (error)
            *error = QStringLiteral("The book could not be read.");
        return false;
    }
    std::vector<IncomingNote> others;
    std::vector<QString> otherKeys;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const RecordSection& section = *sections.at(keys[k]);
        if (found[k] && hashes[k] == section.bodySha256) {
            (*places)[keys[k]] = section.id;
            continue;
        }
        IncomingNote note;
        note.entry.id = section.id;
        note.entry.page = section.page;
        note.entry.part = section.part;
        if (!section.bodySha256.isEmpty())
            note.entry.bodySha256 = section.bodySha256;
        note.entry.note = QStringLiteral("x"); // placing asks for a note; which one is no matter
        if (section.body) {
            note.body = section.body->toUtf8();
            note.entry.body = section.body;
            note.entry.opening = openingOf(*section.body);
        }
        others.push_back(std::move(note));
        // Grows in step with the notes, since the placements come back by position and carry no
        // key.
        otherKeys.push_back(keys[k]);
    }
    if (others.empty())
        return true;
    PlacingTarget target;
    // Reading stays open until the placing is done; the failing way out has to end it too.
    book.beginReading();
    QString reason;
    if (!target.read(book, PlacingTarget::Compare::Text, &reason)) {
        book.endReading();
        if (error)
            *error = reason;
        return false;
    }
    target.lookUpBodiesOf(others);
    const Placing placing = placeNotes(others, target);
    book.endReading();
    for (std::size_t k = 0; k < others.size(); ++k) {
        if (const auto index = placing.placements[k].target)
            (*places)[otherKeys[k]] = target.id(*index);
    }
    return true;
}

} // namespace annotations
