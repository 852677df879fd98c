// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/carriednotes/notesfile.h"

#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {
class BookFile;
}

namespace annotations {

// A note to be placed in the book: as a notes file gives it, or as another
// book holds it (then with the section's body).
struct IncomingNote {
    NoteEntry entry;
    // The body of the section the note was made on, as UTF-8 (from a book,
    // its bytes as the book holds them), when the note comes from a book or
    // a notes file that carries it and the body is not NULL.
    std::optional<QByteArray> body;
};

// The sections of the book the notes are placed in, as placing needs them:
// keys, notes and a short key of each body, with the bodies themselves read
// again from the file only where a note is placed by likeness.
class PlacingTarget {
public:
    // How bodies are compared: by the SHA-256 a notes file gives, or, for
    // notes from another book, by the bodies themselves through a fast key
    // (and then byte for byte).
    enum class Compare { Sha256, Text };

    // Reads every section of the book once. False with `error` when the
    // book cannot be read.
    bool read(platform::BookFile& book, Compare compare, QString* error);
    // Gathers the sections of each body `notes` bring, for nearestSameBody:
    // only those, since no other body is ever looked up; their bodies are
    // read then, all at once, for comparing byte for byte.
    void lookUpBodiesOf(const std::vector<IncomingNote>& notes);

    std::size_t size() const { return m_ids.size(); }
    qint64 id(std::size_t index) const { return m_ids[index]; }
    // The note the section holds (empty for none).
    const QString& note(std::size_t index) const;
    std::optional<std::size_t> indexOfId(qint64 id) const;
    // The first section whose ID is `id` or more (size() when none).
    std::size_t lowerBound(qint64 id) const;

    // An incoming note's body as it is compared: its key (nothing when it
    // has no body to compare) and its UTF-8, or the SHA-256 a notes file
    // gives. Made once for each note.
    struct NoteKey {
        std::optional<quint64> key;
        QByteArray bytes;
    };
    NoteKey keyOf(const IncomingNote& note) const;

    // Of the sections whose body is the incoming note's body, the one
    // nearest `expected` among those `preferred` accepts, else the nearest.
    // Of several, only one near `expected`, unless `anywhere` (the place to
    // expect is not known); and where the near ones are not preferred (a
    // passage the book repeats, whose nearest copy a note before took), a
    // preferred one farther on comes first.
    std::optional<std::size_t> nearestSameBody(const NoteKey& note, std::size_t expected,
                                               const std::function<bool(std::size_t)>& preferred,
                                               bool anywhere = false) const;
    bool hasSameBody(std::size_t index, const NoteKey& note) const;

    // The bodies of the sections from `first` to `last`, calling `body`
    // with each index and UTF-8 text (empty for NULL), valid during the call.
    void readBodies(std::size_t first, std::size_t last,
                    const std::function<void(std::size_t, QByteArrayView)>& body) const;

    Compare compare() const { return m_compare; }

private:
    using Digest = std::array<std::uint8_t, 32>;
    std::optional<QByteArray> bodyUtf8(std::size_t index) const;

    platform::BookFile* m_book = nullptr;
    Compare m_compare = Compare::Text;
    std::vector<qint64> m_ids;
    // (index, note) of the sections holding a note, by index: a book holds
    // few notes beside its many sections.
    std::vector<std::pair<std::size_t, QString>> m_notes;
    std::vector<quint64> m_keys;  // 0 for a NULL body
    std::vector<Digest> m_digests; // by SHA-256 only
    std::unordered_map<quint64, std::vector<std::uint32_t>> m_byKey;
    // The sections whose bodies are read ahead, by index, and those bodies.
    std::vector<std::uint32_t> m_loaded;
    std::vector<std::optional<QByteArray>> m_loadedBodies;
};

enum class Outcome { Placed, PlacedTextChanged, AlreadyThere, Conflict, NotPlaced };

struct Placement {
    Outcome outcome = Outcome::NotPlaced;
    std::optional<std::size_t> target; // the section, unless not placed
};

struct Placing {
    // One per incoming note; each placed (not already there, not in
    // conflict) is a note to store.
    std::vector<Placement> placements;
};

// The share of words two texts have in common, in order and without regard
// to case: the longest common run of words over the longer text's count.
// 1 for two texts without words.
double wordLikeness(const QString& a, const QString& b);

// Places each incoming note, in order: in the section of the same ID and
// body; else in the one section of that body (moved; of several, the one
// nearest where the notes before it went, when near); else in the section
// most like the body, sharing at least 90 % of its words, looked for near
// the place the notes before it went to first; else not at all. A note
// without a body to compare goes by ID alone. A section holding that very
// note already counts as "already there"; one holding another note keeps
// it (a conflict).
Placing placeNotes(const std::vector<IncomingNote>& notes, const PlacingTarget& target);

} // namespace annotations
