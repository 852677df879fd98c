// SPDX-License-Identifier: GPL-3.0-or-later
#include "textbox.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <ranges>

namespace platform {
namespace {

constexpr QChar Cr = u'\r';
constexpr QChar Lf = u'\n';

// Lines break between words; a run of characters without a blank longer
// than this breaks anywhere instead. Looking for the end of a word is done
// again for each line the word fills, so a note of one word of a million
// characters would take many seconds to lay out.
constexpr qsizetype LongestWordBrokenAtBlanks = 10000;

// The document's own text: QPlainTextEdit::toPlainText would also turn
// non-breaking spaces into plain ones.
QString documentText(const QPlainTextEdit& box)
{
    return box.document()->toRawText();
}

} // namespace

TextBox::TextBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
    viewport()->setMouseTracking(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            takeEditedText();
    });
}

QString TextBox::text() const
{
    return m_text;
}

void TextBox::setText(const QString& text)
{
    showText(text);
    m_edited = false;
}

void TextBox::setEditedText(const QString& text)
{
    showText(text);
    m_edited = true;
}

int TextBox::selStart() const
{
    return toTextPosition(textCursor().selectionStart());
}

void TextBox::setSelStart(int start)
{
    select(start, 0);
}

int TextBox::selLength() const
{
    const QTextCursor cursor = textCursor();
    return toTextPosition(cursor.selectionEnd()) - toTextPosition(cursor.selectionStart());
}

void TextBox::setSelLength(int length)
{
    select(selStart(), length);
}

void TextBox::select(int start, int length)
{
    const int first = std::clamp(start, 0, int(m_text.size()));
    const int last = first + std::clamp(length, 0, int(m_text.size()) - first);
    QTextCursor cursor = textCursor();
    cursor.setPosition(toWidgetPosition(first));
    cursor.setPosition(toWidgetPosition(last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    revealSelection();
}

QString TextBox::selText() const
{
    return m_text.mid(selStart(), selLength());
}

int TextBox::toWidgetPosition(int textPosition) const
{
    // Every CR LF pair wholly before the position is one character fewer in
    // the widget; a position between CR and LF lands on the line break.
    const auto pairsBefore =
        std::ranges::lower_bound(m_crlfPositions, textPosition) - m_crlfPositions.begin();
    return textPosition - int(pairsBefore);
}

int TextBox::toTextPosition(int widgetPosition) const
{
    // The k-th pair (from 0) shows as the break at widget position
    // m_crlfPositions[k] - k, which grows with k: count the pairs shown
    // before the position.
    const auto indices = std::views::iota(0, int(m_crlfPositions.size()));
    const auto firstAfter = std::ranges::partition_point(
        indices, [&](int k) { return m_crlfPositions[size_t(k)] - k < widgetPosition; });
    return widgetPosition + int(firstAfter - indices.begin());
}

void TextBox::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    emit focusLost();
}

void TextBox::mouseMoveEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseMoveEvent(event);
    emit mouseMoved();
}

void TextBox::resizeEvent(QResizeEvent* event)
{
    // A page that grows a scroll bar gets it only after the selection was
    // made; the narrower text then wraps anew and would carry the selection
    // out of view. What the reader saw of it stays in view.
    const QRect before(QPoint(0, 0), event->oldSize());
    const bool shown = !before.isValid() || before.intersects(selectionRect());
    QPlainTextEdit::resizeEvent(event);
    if (shown)
        revealSelection();
}

QRect TextBox::selectionRect() const
{
    const QTextCursor selection = textCursor();
    QTextCursor start(selection);
    start.setPosition(selection.selectionStart());
    QTextCursor end(selection);
    end.setPosition(selection.selectionEnd());
    return cursorRect(start).united(cursorRect(end));
}

void TextBox::revealSelection()
{
    // The caret, at the selection's end, first; then line by line until
    // its start is in view too, and its end as far as the view's height
    // allows: a selection taller than the view shows its start.
    ensureCursorVisible();
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    while (selectionRect().bottom() >= height && bar->value() < bar->maximum() &&
           selectionRect().top() > 0)
        bar->setValue(bar->value() + 1);
    while (selectionRect().top() < 0 && bar->value() > bar->minimum())
        bar->setValue(bar->value() - 1);
}

void TextBox::showText(const QString& text)
{
    m_text = text;
    m_crlfPositions.clear();
    QString shown;
    shown.reserve(text.size());
    qsizetype word = 0;
    qsizetype longestWord = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        word = c.isSpace() ? 0 : word + 1;
        longestWord = std::max(longestWord, word);
        if (c == Cr && i + 1 < text.size() && text[i + 1] == Lf) {
            m_crlfPositions.push_back(int(i));
            ++i;
        }
        // A lone CR or LF is a line break too, one character on both sides.
        shown += (c == Cr || c == Lf) ? Lf : c;
    }
    const QTextOption::WrapMode wrap = longestWord > LongestWordBrokenAtBlanks
                                           ? QTextOption::WrapAnywhere
                                           : QTextOption::WrapAtWordBoundaryOrAnywhere;
    m_showing = true;
    // A change of wrapping lays out the text the box holds again: the old
    // text goes first.
    if (wordWrapMode() != wrap) {
        clear();
        setWordWrapMode(wrap);
    }
    setPlainText(shown);
    m_showing = false;
}

void TextBox::takeEditedText()
{
    const QString shown = documentText(*this);
    m_text.clear();
    m_text.reserve(shown.size());
    m_crlfPositions.clear();
    for (const QChar c : shown) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == Lf) {
            m_crlfPositions.push_back(int(m_text.size()));
            m_text += QStringLiteral("\r\n");
        } else {
            m_text += c;
        }
    }
    m_edited = true;
}

} // namespace platform
