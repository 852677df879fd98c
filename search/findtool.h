// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reading/readingcontext.h"

#include <QObject>
#include <QString>

#include <array>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class TextBox;
}

namespace search {

// The main window's controls of the find tool, in the frame "Text to look
// for".
struct FindControls {
    QLineEdit& txtFind;
    std::array<QRadioButton*, 2> optFind; // "Whole Word", "Any Part"
    std::array<QPushButton*, 4> cmdFind;  // "&Next", "&Previous", "&First", "&Last"
};

// Finds the find box's text in the book: "&Next" first steps through the
// further occurrences on the page, then every button moves the page so that
// it starts with the next, previous, first or last section holding the text,
// and selects the text in it. Enter in the find box is "&Next".
//
// The tool is a child of the find box, so it ends with the box.
class FindTool : public QObject {
    Q_OBJECT
public:
    FindTool(reading::ReadingContext context, platform::TextBox& txtMain,
             const FindControls& controls);

    enum Option { WholeWord = 0, AnyPart = 1 };
    enum Button { Next = 0, Previous = 1, First = 2, Last = 3 };

    static inline const QString EmptyTextMessage =
        QStringLiteral("Please enter some text to first look for.");
    static inline const QString NoMoreParagraphsMessage =
        QStringLiteral("There were no more paragraphs found containing your search text.");

    // The find operation of button `index`.
    void cmdFind_Click(int index);

protected:
    // The find box's key presses: Enter clicks "&Next", and every key
    // collapses the page's selection to its start.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Finds the section in the button's direction and selects the text in
    // its page, or reports that there is none and shows the page it left.
    void findSection(int index, const QString& findText);

    reading::ReadingContext m_context;
    platform::TextBox& m_txtMain;
    QLineEdit& m_txtFind;
    std::array<QRadioButton*, 2> m_optFind;
    std::array<QPushButton*, 4> m_cmdFind;
};

} // namespace search
