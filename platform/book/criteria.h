// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace platform {

// A find criterion on the book's table, built as a value: nothing the reader
// typed ever becomes SQL text.
struct Criterion {
    enum class Kind { PageEquals, IdEquals, RomanEquals, BodyContains, NoteContains };

    Kind kind = Kind::IdEquals;
    qint64 number = 0; // PageEquals, IdEquals
    QString text;      // RomanEquals (compared without regard to case), *Contains

    static Criterion pageEquals(qint64 page) { return {Kind::PageEquals, page, {}}; }
    static Criterion idEquals(qint64 id) { return {Kind::IdEquals, id, {}}; }
    static Criterion romanEquals(const QString& roman) { return {Kind::RomanEquals, 0, roman}; }
    static Criterion bodyContains(const QString& t) { return {Kind::BodyContains, 0, t}; }
    static Criterion noteContains(const QString& t) { return {Kind::NoteContains, 0, t}; }
};

// The sections whose body contains texts joined by AND and OR, AND binding
// tighter than OR: "a AND b OR c" is (a AND b) OR c. At most seven texts.
struct BodyQuery {
    enum class Join { And, Or };
    struct Term {
        Join join = Join::And; // ignored for the first term
        QString text;
    };
    QList<Term> terms;

    static constexpr int MaxTerms = 7;
};

} // namespace platform
