// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <utility>

class QAction;
class QMenuBar;

// The main window's menu bar. Each menu's items form an array whose one
// handler receives the item's index; every item's action carries its name
// and index as its object name ("mnuFile(4)").
class MainMenu : public QObject {
    Q_OBJECT
public:
    enum class Array { File, Edit, View, Para, Font, Tools, BookMark, Help };

    explicit MainMenu(QMenuBar* bar);

    // The item, or nullptr when the array has no such index.
    QAction* item(Array array, int index) const;

    static QString arrayName(Array array);

    // Marks item `index` of a submenu array and clears the marks of its
    // other items, `first` to `last`.
    void checkOnly(Array array, int first, int last, int index);

    // The bookmark entries of the BookMark menu.
    static constexpr int FirstBookmarkEntry = 3;
    static constexpr int LastBookmarkEntry = 11;

signals:
    void triggered(MainMenu::Array array, int index);

private:
    std::map<std::pair<Array, int>, QAction*> m_items;
};
