// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookfile.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace makebook {
namespace {

// Turns a list of sections into a finished SQLite file in two stages. writeBookFile picks a
// temporary path and has writeDatabase create the table, insert the rows in one transaction and
// close the connection; only then is the file renamed to its destination. Errors travel as
// exceptions, and the owners unwind in reverse order: the statement is finalized, the connection
// closed, the temporary file removed.
constexpr const char* Schema =
    "CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, body TEXT, note TEXT, page INTEGER, "
    "roman TEXT)";
constexpr const char* InsertSection =
    "INSERT INTO tblMain (ID, body, note, page, roman) VALUES (?, ?, NULL, ?, ?)";

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Removes the temporary file (and any journal SQLite left beside it) unless
// the book was completed and renamed.
class TemporaryBook {
public:
    explicit TemporaryBook(std::filesystem::path path)
        : path_(std::move(path))
    {
        // A file left by an earlier run would already hold tblMain, and CREATE TABLE would fail on
        // it.
        remove();
    }
    ~TemporaryBook()
    {
        if (!kept_)
            remove();
    }
    TemporaryBook(const TemporaryBook&) = delete;
    TemporaryBook& operator=(const TemporaryBook&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void moveTo(const std::filesystem::path& destination)
    {
        std::filesystem::rename(path_, destination);
        // Set only after the rename, so that if it throws the destructor still deletes the partial
        // file.
        kept_ = true;
    }

private:
    void remove()
    {
        // The destructor comes through here, so errors are dropped instead of thrown.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        std::filesystem::remove(std::filesystem::path(path_) += "-journal", ignored);
    }

    std::filesystem::path path_;
    bool kept_ = false;
};

[[noreturn]] void fail(sqlite3* db, const std::string& what)
{
    // The message is copied before unwinding closes the connection that owns it.
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

void execute(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, std::string("cannot run \"") + sql + "\"");
}

void bindText(sqlite3* db, sqlite3_stmt* statement, int index, const std::string& text)
{
    // The text outlives the step, so SQLite need not copy it.
    if (sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_STATIC) != SQLITE_OK)
        fail(db, "cannot bind a section's text");
}

void insertSection(sqlite3* db, sqlite3_stmt* statement, sqlite3_int64 id,
                   const BookSection& section)
{
    // SQLite binds from 1.
    sqlite3_bind_int64(statement, 1, id);
    bindText(db, statement, 2, section.body);
    sqlite3_bind_int(statement, 3, section.page);
    // Bindings survive sqlite3_reset, so NULL is bound explicitly; otherwise the previous row's
    // roman would be stored again.
    if (section.roman)
        bindText(db, statement, 4, *section.roman);
    else
        sqlite3_bind_null(statement, 4);
    if (sqlite3_step(statement) != SQLITE_DONE)
        fail(db, "cannot insert section " + std::to_string(id));
    sqlite3_reset(statement);
}

void writeDatabase(const std::filesystem::path& path, const std::vector<BookSection>& book,
                   int copies)
{
    sqlite3* handle = nullptr;
    const int opened =
        sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Owned before the check, because SQLite usually returns a handle that needs closing even when
    // opening fails.
    Database db(handle);
    if (opened != SQLITE_OK)
        fail(handle, "cannot create " + path.string());

    execute(db.get(), Schema);
    // Without one transaction around the inserts, each row would be committed separately, which is
    // far slower.
    execute(db.get(), "BEGIN");
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db.get(), InsertSection, -1, &prepared, nullptr) != SQLITE_OK)
        fail(db.get(), "cannot prepare the insert");
    Statement insert(prepared);

    // Not restarted per copy: 3 sections and 2 copies give IDs 1 to 6.
    sqlite3_int64 id = 0;
    for (int copy = 0; copy < copies; ++copy)
        for (const BookSection& section : book)
            insertSection(db.get(), insert.get(), ++id, section);
    // sqlite3_close returns SQLITE_BUSY while a statement is still open.
    insert.reset();
    execute(db.get(), "COMMIT");

    // Closed by hand because the deleter discards the result; release() prevents a second close.
    if (sqlite3_close(db.release()) != SQLITE_OK)
        throw std::runtime_error("cannot close " + path.string());
}

} // namespace

void writeBookFile(const std::filesystem::path& path, const std::vector<BookSection>& book,
                   int copies)
{
    TemporaryBook temporary(std::filesystem::path(path) += ".partial");
    writeDatabase(temporary.path(), book, copies);
    temporary.moveTo(path);
}

} // namespace makebook
