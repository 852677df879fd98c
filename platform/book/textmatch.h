// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace platform {

// Case folding that keeps every character where it was: the folded text has
// the same length as the original, so a position found in the folded text is
// a position in the original. Folding is Unicode simple case folding, so
// accented and other non-ASCII letters match their other case (é and É).
QString foldCase(QStringView text);

// Appends to `out` the UTF-8 form of foldCase() applied to the UTF-8 text
// `utf8`, exactly what folding the decoded text and encoding it again gives,
// without the detour through UTF-16 for well-formed text.
void appendFoldedUtf8(std::string& out, std::string_view utf8);

// A literal, case-insensitive substring test. Nothing in the needle is a
// pattern: quotes, '*', '%', '_', '?', '#', '[' and ']' stand for themselves.
// The book's finds and every search inside a page use this one matcher, so
// that what a find matched in a record is what the page search selects.
class TextMatcher {
public:
    explicit TextMatcher(QStringView needle);

    const QString& foldedNeedle() const { return m_needle; }
    bool isEmpty() const { return m_needle.isEmpty(); }

    // 0-based position of the first occurrence at or after `from` in
    // `haystack`, or -1. The haystack is folded on the fly.
    qsizetype indexIn(QStringView haystack, qsizetype from = 0) const;

    // The same for a haystack that foldCase() has already folded.
    qsizetype indexInFolded(QStringView foldedHaystack, qsizetype from = 0) const;

    bool containedIn(QStringView haystack) const { return indexIn(haystack) >= 0; }
    bool containedInFolded(QStringView folded) const { return indexInFolded(folded) >= 0; }

    // The same test on text that foldCase() folded and that was then encoded
    // as UTF-8: the form in which the book keeps its bodies for finds.
    bool containedInFoldedUtf8(std::string_view folded) const;
    // The byte offset of the first occurrence in such text, or npos.
    std::size_t findInFoldedUtf8(std::string_view folded) const;

private:
    QString m_needle;
    std::string m_needleUtf8;
};

} // namespace platform
