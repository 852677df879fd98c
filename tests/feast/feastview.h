// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The wizard's surroundings without the main window: the platform doubles,
// the community name, the feast table, a fixture book and the window that
// owns the wizard.

#include "feast/feastcontext.h"
#include "feast/feastselectwindow.h"
#include "feast/feastwizard.h"
#include "platform/book/bookdatabase.h"
#include "platform/desktop/doubles/testplatform.h"
#include "platform/desktop/textbox.h"
#include "tests/support/bookfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

struct FeastView {
    FeastView() { feast::fillFeastTable(feasts); }

    // Writes the book and opens it as the main window has.
    bool open(const QList<testsupport::Row>& rows)
    {
        const QString path = dir.filePath(QStringLiteral("morvak.mdb"));
        testsupport::writeBook(path, rows);
        book = platform::BookDatabase::open(path, nullptr);
        return bool(book);
    }

    feast::FeastContext context() { return {platform, CommunityName, feasts, book, window}; }
    feast::FeastWizard* show() { return feast::showFeastWizard(context()); }
    QStringList messages() { return platform.messageBox().texts(); }

    QTemporaryDir dir;
    platform::TestPlatform platform;
    QString CommunityName = QStringLiteral("The Local Spiritual Assembly of the Ostranis of ");
    feast::FeastRows feasts;
    std::shared_ptr<platform::BookDatabase> book;
    QWidget window;
};

template <typename T = QWidget>
T* control(QWidget* window, const QString& name)
{
    T* found = window->findChild<T*>(name);
    if (!found)
        qWarning("no control %s", qPrintable(name));
    return found;
}

inline void clickButton(QWidget* window, const QString& name)
{
    control<QPushButton>(window, name)->click();
}

// From step 1, with the name as it stands, the first feast offered and
// `writings` chosen, to step 4 with `theme` typed; then Next.
inline void runTheme(feast::FeastWizard* wizard, const QString& theme, int writings = 1)
{
    while (wizard->StepNumber() < 4)
        clickButton(wizard, QStringLiteral("cmdNext(%1)").arg(wizard->StepNumber() - 1));
    control<QComboBox>(wizard, QStringLiteral("cmbNumber"))->setCurrentIndex(writings - 1);
    control<QLineEdit>(wizard, QStringLiteral("txtConcept"))->setText(theme);
    clickButton(wizard, QStringLiteral("cmdNext(3)"));
}

inline QListWidget* selectionList(feast::FeastWizard* wizard)
{
    return wizard->selectWindow()
               ? control<QListWidget>(wizard->selectWindow(), QStringLiteral("lstFeast"))
               : nullptr;
}

// Ticks the list lines as the reader clicks them, one click each.
inline void tickLines(QListWidget* list, const QList<int>& lines)
{
    for (const int line : lines) {
        list->scrollToItem(list->item(line));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(line)).center());
    }
}
