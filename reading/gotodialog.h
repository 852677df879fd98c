// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reading/readingcontext.h"

#include <QDialog>

#include <array>

class QComboBox;
class QPushButton;

namespace reading {

class PageNavigator;

// The go-to-page dialog: a page number chosen or typed, then the page that
// begins with the first section starting on it or on one of the next ten
// pages. It stays in front of the program's other windows until closed.
class GotoDialog : public QDialog {
    Q_OBJECT
public:
    GotoDialog(ReadingContext context, PageNavigator& navigator, QWidget* parent);

    static constexpr int FirstPage = 3;
    static constexpr int LastPage = 269;

    // "&Go!" (0) and "&Cancel" (1).
    void cmdGoto_Click(int index);

private:
    void returnToFront();

    ReadingContext m_context;
    PageNavigator& m_navigator;
    QComboBox* m_cmbPage;
    std::array<QPushButton*, 2> m_cmdGoto;
};

} // namespace reading
