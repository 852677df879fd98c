// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/book/bookdatabase.h"
#include "platform/book/recordset.h"

#include <QFrame>

#include <memory>

class QToolButton;

namespace reading {

// The data control: holds the book's file name and the record set opened on
// it, and is drawn as a bar with first, previous, next and last buttons
// around its caption. At either end a further step keeps the first or last
// record current.
class DataControl : public QFrame {
    Q_OBJECT
public:
    explicit DataControl(QWidget* parent = nullptr);
    ~DataControl() override;

    void setDatabaseName(const QString& name) { m_databaseName = name; }
    const QString& databaseName() const { return m_databaseName; }

    // Opens the book named by databaseName() with the whole table as record
    // source. The record set has no current record until Refresh().
    bool open(platform::BookOpenError* error);
    // Adopts a book that is already open (the wizard shares the main one).
    void open(std::shared_ptr<platform::BookDatabase> database);

    // The record set, or nullptr before the book is open.
    platform::RecordSet* Recordset() const { return m_recordset.get(); }

    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();

private:
    QString m_databaseName;
    std::unique_ptr<platform::RecordSet> m_recordset;
};

} // namespace reading
