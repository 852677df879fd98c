// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainmenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <initializer_list>

namespace {

struct ItemDesign {
    // The number the handler receives, not the place in the menu: File shows items 5, 6 and 7
    // above 3 and 4. Changing one means changing the matching case in MainWindow.
    int index;
    const char* caption; // "-" is a separator
    QKeySequence shortcut = {};
};

using Array = MainMenu::Array;

} // namespace

QString MainMenu::arrayName(Array array)
{
    switch (array) {
    case Array::File: return QStringLiteral("mnuFile");
    case Array::Edit: return QStringLiteral("mnuEdit");
    case Array::View: return QStringLiteral("mnuView");
    case Array::Para: return QStringLiteral("mnuPara");
    case Array::Font: return QStringLiteral("mnuFont");
    case Array::Tools: return QStringLiteral("mnuTools");
    case Array::BookMark: return QStringLiteral("mnuBookMark");
    case Array::Help: return QStringLiteral("mnuHelp");
    }
    // Reached only by a value outside the enumeration. With no default label above, a compiler can
    // warn when a new array has no name here.
    return {};
}

MainMenu::MainMenu(QMenuBar* bar)
    : QObject(bar)
{
    // Adds the designs in the order given and records each action under its array and index. An
    // index must be used once per array: a second use would replace the first in m_items, while
    // both stayed in the menu.
    const auto addItems = [this](QMenu* menu, Array array,
                                 std::initializer_list<ItemDesign> designs) {
        for (const ItemDesign& design : designs) {
            const QString caption = QString::fromUtf8(design.caption);
            // A separator is an action as well, so it gets a name and an entry in m_items, but no
            // connection to the signal.
            QAction* action =
                caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
            action->setObjectName(arrayName(array) + QStringLiteral("(%1)").arg(design.index));
            action->setShortcut(design.shortcut);
            m_items[{array, design.index}] = action;
            // The array and index are captured by value, since the design list is gone long before
            // the reader picks an item.
            if (!action->isSeparator())
                connect(action, &QAction::triggered, this,
                        [this, array, index = design.index] { emit triggered(array, index); });
        }
    };
    // A submenu's title takes an index of the View array, so item() finds it, but it is not
    // connected to triggered: choosing it just opens the submenu.
    const auto addSubmenu = [this](QMenu* menu, int index, const char* caption) {
        QMenu* submenu = menu->addMenu(QString::fromUtf8(caption));
        submenu->menuAction()->setObjectName(arrayName(Array::View) +
                                             QStringLiteral("(%1)").arg(index));
        m_items[{Array::View, index}] = submenu->menuAction();
        return submenu;
    };

    QMenu* file = bar->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("mnuFileMenu"));
    addItems(file, Array::File,
             {{0, "&Print", QKeySequence(Qt::CTRL | Qt::Key_P)},
              {1, "-"},
              {2, "&Export to Text File", QKeySequence(Qt::CTRL | Qt::Key_T)},
              // Added after the first five, so those keep their numbers.
              {5, "Export All &Notes..."},
              {6, "&Import Notes..."},
              {7, "Notes &Folder..."},
              {3, "-"},
              {4, "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X)}});

    QMenu* edit = bar->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEditMenu"));
    addItems(edit, Array::Edit, {{0, "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C)}});

    QMenu* view = bar->addMenu(tr("&View"));
    view->setObjectName(QStringLiteral("mnuViewMenu"));
    addItems(view, Array::View,
             {{0, "&This text in new window...", QKeySequence(Qt::CTRL | Qt::Key_N)},
              {1, "&Headers Index...", QKeySequence(Qt::CTRL | Qt::Key_H)},
              {2, "&Note Window"},
              {3, "-"}});
    // Qt flips the mark on a click before the handler runs; MainWindow then sets it from ViewNote,
    // so the setting decides.
    item(Array::View, 2)->setCheckable(true);

    QMenu* para = addSubmenu(view, 4, "&Sections per page");
    // The index is the number of sections itself, hence the start at 1: MainWindow stores it as
    // ParagraphsPerPage and uses that setting to find the item to mark.
    for (int n = 1; n <= 10; ++n) {
        // Shift+F1 to Shift+F9 for 1 to 9 and Shift+F11 for 10.
        const int key = n <= 9 ? Qt::Key_F1 + (n - 1) : Qt::Key_F11;
        // ItemDesign holds a bare pointer, so the digits need a named array that lives until
        // addItems has copied them into a QString.
        const QByteArray caption = QByteArray::number(n);
        addItems(para, Array::Para, {{n, caption.constData(), QKeySequence(Qt::SHIFT | key)}});
        item(Array::Para, n)->setCheckable(true);
    }
    QMenu* font = addSubmenu(view, 5, "&Font Size");
    // The index picks the size from MenuFontSizes in MainWindow, so 0 gives 10 and 4 gives 30; the
    // two lists must keep the same order and length.
    addItems(font, Array::Font,
             {{0, "&Small"},
              {1, "&Medium"},
              {2, "&Large"},
              {3, "&Extra Large"},
              {4, "&Really too large"}});
    for (int i = 0; i <= 4; ++i)
        item(Array::Font, i)->setCheckable(true);

    QMenu* tools = bar->addMenu(tr("&Tools"));
    tools->setObjectName(QStringLiteral("mnuToolsMenu"));
    addItems(tools, Array::Tools,
             {{1, "&Options...", QKeySequence(Qt::CTRL | Qt::Key_O)},
              {2, "-"},
              {3, "&Find Your Note...", QKeySequence(Qt::CTRL | Qt::Key_Y)},
              {4, "&Goto Page...", QKeySequence(Qt::Key_F5)},
              {5, "-"},
              {6, "&Feast Preparation Wizard..."}});

    QMenu* bookmarks = bar->addMenu(tr("&BookMark"));
    bookmarks->setObjectName(QStringLiteral("mnuBookMarkMenu"));
    addItems(bookmarks, Array::BookMark,
             {{0, "&Add Bookmark", QKeySequence(Qt::CTRL | Qt::Key_A)},
              {1, "&Edit/Remove BookMarks"},
              {2, "-"}});
    // Makes the nine entries 3 to 11 in advance, empty and hidden. MainWindow::CreateMenu hands
    // them on by slot, slot 0 being index 3, and a click is turned back into a slot by the same
    // subtraction.
    for (int m = FirstBookmarkEntry; m <= LastBookmarkEntry; ++m) {
        addItems(bookmarks, Array::BookMark, {{m, ""}});
        item(Array::BookMark, m)->setVisible(false);
    }

    QMenu* help = bar->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("mnuHelpMenu"));
    addItems(help, Array::Help, {{0, "&About..."}});
}

QAction* MainMenu::item(Array array, int index) const
{
    // Looks up with find, because the map's [] operator would add a null entry for an unknown
    // index.
    const auto it = m_items.find({array, index});
    return it == m_items.end() ? nullptr : it->second;
}

// Each index from `first` to `last` must exist, as item() is used here without a null check.
// Picking the item already marked makes Qt clear its mark, and this sets it again: with 0, 4 and 2
// for Font, "Large" alone ends up marked.
void MainMenu::checkOnly(Array array, int first, int last, int index)
{
    for (int i = first; i <= last; ++i)
        item(array, i)->setChecked(i == index);
}
