// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <vector>

namespace platform {

// A multi-line text box whose text is an exact string with CR LF line
// breaks, as the program composes and stores it. The widget shows each CR LF
// pair as one line break; text(), the selection and every position the
// program reads or sets are positions in the exact string, so a CR LF never
// shifts a selection. A lone CR or LF shows as a line break too and counts
// one character on both sides.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    // The exact string. After the reader edits the box, every line break of
    // the edited text reads as CR LF.
    QString text() const;
    // Replaces the text. Not an edit: isEdited() is false afterwards.
    void setText(const QString& text);

    // Selection in positions of text(), 0-based. Selecting scrolls the
    // whole selection into view, and it stays in view when the box is
    // resized while it was in view, as when the page text grows a scroll
    // bar and wraps anew.
    int selStart() const;
    void setSelStart(int start); // collapses the selection to a caret
    int selLength() const;
    void setSelLength(int length); // extends from selStart()
    void select(int start, int length);
    QString selText() const;

    // Whether the reader (or setEditedText) changed the text since the last
    // setText() or clearEdited().
    bool isEdited() const { return m_edited; }
    void clearEdited() { m_edited = false; }
    // Sets the text as an edit would, so that it is stored.
    void setEditedText(const QString& text);

    // Position mapping between text() and the widget's document.
    int toWidgetPosition(int textPosition) const;
    int toTextPosition(int widgetPosition) const;

signals:
    void focusLost();
    void mouseMoved();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The rectangle, in viewport coordinates, from the top of the
    // selection's first character to the bottom of its last (of the caret
    // when nothing is selected).
    QRect selectionRect() const;
    void revealSelection();
    void showText(const QString& text);
    void takeEditedText();

    QString m_text;
    std::vector<int> m_crlfPositions; // position of each CR of a CR LF pair in m_text
    bool m_edited = false;
    bool m_showing = false;
};

} // namespace platform
