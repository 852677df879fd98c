// SPDX-License-Identifier: GPL-3.0-or-later
#include "bufferedjournal.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>

namespace platform {
namespace {

// Sixteen journaled pages of 4 KiB in one write. SQLite's unix layer
// writes less than 128 KiB at a time: a larger write would be cut short.
constexpr int BufferBytes = 64 << 10;

struct Book;

// A journal opened by the file layer beneath, with the writes not yet made.
// The file beneath lies right after this in the same memory; a file that is
// neither a journal nor a book lies at its start instead and is the one
// SQLite uses.
struct Journal {
    sqlite3_file head;
    sqlite3_file* real;
    char* buffer;
    sqlite3_int64 start; // where in the file the buffer's bytes go
    int used;
    Book* book; // the book it journals, while both are open
};

// A book (a main database file) opened by the file layer beneath, with the
// journal SQLite keeps for it while one is open. Every write to the book
// first writes what the journal holds: SQLite syncs the journal before it
// writes a page only with synchronous NORMAL or FULL, and with it OFF a
// page written before its journaled copy would be lost to a kill.
struct Book {
    sqlite3_file head;
    sqlite3_file* real;
    const char* name; // as SQLite gave it to open the file
    Journal* journal;
};

constexpr std::size_t JournalBytes = (sizeof(Journal) + 7) / 8 * 8;
constexpr std::size_t BookBytes = (sizeof(Book) + 7) / 8 * 8;

sqlite3_vfs* base = nullptr;
sqlite3_vfs vfs{};
sqlite3_io_methods methods{};
// One table for each version of the file beneath (1 to 3), so that SQLite
// asks a book only for what the file beneath it does.
sqlite3_io_methods bookMethods[3]{};

// The books open, by the name SQLite opened them with: a journal's name
// leads back to that very name (sqlite3_filename_database), so that a
// journal finds its book. A book and its journal belong to one connection
// and are used on one thread at a time; only the list is shared.
std::mutex booksLock;
std::map<const char*, Book*> openBooks;

Journal* journal(sqlite3_file* file)
{
    return reinterpret_cast<Journal*>(file);
}

Book* book(sqlite3_file* file)
{
    return reinterpret_cast<Book*>(file);
}

sqlite3_file* real(sqlite3_file* file)
{
    return journal(file)->real;
}

// Writes what the buffer holds. On a failure it keeps it, to be written
// again at the next step, which fails too until it is: no later sync can
// pass without those bytes.
int flush(Journal* file)
{
    if (file->used == 0)
        return SQLITE_OK;
    const int code = file->real->pMethods->xWrite(file->real, file->buffer, file->used, file->start);
    if (code == SQLITE_OK)
        file->used = 0;
    return code;
}

int bufferedWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    Journal* file = journal(f);
    if (file->used > 0 && offset == file->start + file->used &&
        amount <= BufferBytes - file->used) {
        std::memcpy(file->buffer + file->used, data, std::size_t(amount));
        file->used += amount;
        return SQLITE_OK;
    }
    if (const int code = flush(file); code != SQLITE_OK)
        return code;
    if (!file->buffer)
        file->buffer = static_cast<char*>(sqlite3_malloc(BufferBytes));
    if (!file->buffer || amount >= BufferBytes)
        return file->real->pMethods->xWrite(file->real, data, amount, offset);
    std::memcpy(file->buffer, data, std::size_t(amount));
    file->start = offset;
    file->used = amount;
    return SQLITE_OK;
}

int bufferedRead(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset)
{
    // A rollback reads back what may still be in the buffer: that part
    // comes from it, the rest from the file.
    Journal* file = journal(f);
    sqlite3_file* below = file->real;
    const sqlite3_int64 end = offset + amount;
    const sqlite3_int64 bufferEnd = file->start + file->used;
    if (file->used == 0 || end <= file->start || offset >= bufferEnd)
        return below->pMethods->xRead(below, data, amount, offset);
    char* into = static_cast<char*>(data);
    int code = SQLITE_OK;
    if (offset < file->start)
        code = below->pMethods->xRead(below, into, int(file->start - offset), offset);
    const sqlite3_int64 from = std::max(offset, file->start);
    const sqlite3_int64 to = std::min(end, bufferEnd);
    std::memcpy(into + (from - offset), file->buffer + (from - file->start), std::size_t(to - from));
    if (code == SQLITE_OK && end > bufferEnd)
        code = below->pMethods->xRead(below, into + (bufferEnd - offset), int(end - bufferEnd),
                                      bufferEnd);
    return code;
}

int bufferedTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    Journal* file = journal(f);
    if (size <= file->start)
        file->used = 0; // all of it is cut off
    const int code = flush(file);
    return code != SQLITE_OK ? code : file->real->pMethods->xTruncate(file->real, size);
}

int bufferedFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    Journal* file = journal(f);
    const int code = file->real->pMethods->xFileSize(file->real, size);
    if (code == SQLITE_OK && file->used > 0)
        *size = std::max(*size, file->start + file->used);
    return code;
}

int bufferedClose(sqlite3_file* f)
{
    // Bytes that cannot be written by now are let go: no page of the book
    // was written before them, so none of them is needed to roll it back.
    Journal* file = journal(f);
    const int flushed = flush(file);
    const int closed = real(f)->pMethods->xClose(real(f));
    sqlite3_free(file->buffer);
    file->buffer = nullptr;
    if (file->book)
        file->book->journal = nullptr;
    file->book = nullptr;
    return flushed != SQLITE_OK ? flushed : closed;
}

// What the book's journal holds goes to its file before the book changes.
int flushJournalOf(sqlite3_file* f)
{
    Journal* open = book(f)->journal;
    return open ? flush(open) : SQLITE_OK;
}

int bookClose(sqlite3_file* f)
{
    Book* file = book(f);
    {
        const std::lock_guard<std::mutex> hold(booksLock);
        if (file->name)
            openBooks.erase(file->name);
    }
    if (file->journal)
        file->journal->book = nullptr;
    return file->real->pMethods->xClose(file->real);
}

int openJournal(const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    Journal* mine = journal(file);
    std::memset(mine, 0, sizeof(Journal));
    mine->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + JournalBytes);
    const int code = base->xOpen(base, name, mine->real, flags, outFlags);
    // The file beneath is closed through this one whenever it has methods.
    mine->head.pMethods = mine->real->pMethods ? &methods : nullptr;
    if (code == SQLITE_OK && name) {
        const std::lock_guard<std::mutex> hold(booksLock);
        const auto found = openBooks.find(sqlite3_filename_database(name));
        if (found != openBooks.end()) {
            mine->book = found->second;
            found->second->journal = mine;
        }
    }
    return code;
}

int openBook(const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    Book* mine = book(file);
    std::memset(mine, 0, sizeof(Book));
    mine->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + BookBytes);
    const int code = base->xOpen(base, name, mine->real, flags, outFlags);
    const sqlite3_io_methods* beneath = mine->real->pMethods;
    mine->head.pMethods =
        beneath ? &bookMethods[std::clamp(beneath->iVersion, 1, 3) - 1] : nullptr;
    if (code == SQLITE_OK && beneath && name) {
        mine->name = name;
        const std::lock_guard<std::mutex> hold(booksLock);
        openBooks[name] = mine;
    }
    return code;
}

int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    if (flags & SQLITE_OPEN_MAIN_JOURNAL)
        return openJournal(name, file, flags, outFlags);
    if (flags & SQLITE_OPEN_MAIN_DB)
        return openBook(name, file, flags, outFlags);
    return base->xOpen(base, name, file, flags, outFlags);
}

sqlite3_file* realBook(sqlite3_file* f)
{
    return book(f)->real;
}

// The same methods as the file beneath, with the writes made to wait for
// the journal.
void installBookMethods(sqlite3_io_methods& bookMethods, int version)
{
    bookMethods.iVersion = version;
    bookMethods.xClose = bookClose;
    bookMethods.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
        return realBook(f)->pMethods->xRead(realBook(f), data, amount, offset);
    };
    bookMethods.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
        const int code = flushJournalOf(f);
        return code != SQLITE_OK ? code
                                 : realBook(f)->pMethods->xWrite(realBook(f), data, amount, offset);
    };
    bookMethods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
        const int code = flushJournalOf(f);
        return code != SQLITE_OK ? code : realBook(f)->pMethods->xTruncate(realBook(f), size);
    };
    bookMethods.xSync = [](sqlite3_file* f, int flags) {
        return realBook(f)->pMethods->xSync(realBook(f), flags);
    };
    bookMethods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
        return realBook(f)->pMethods->xFileSize(realBook(f), size);
    };
    bookMethods.xLock = [](sqlite3_file* f, int lock) {
        return realBook(f)->pMethods->xLock(realBook(f), lock);
    };
    bookMethods.xUnlock = [](sqlite3_file* f, int lock) {
        return realBook(f)->pMethods->xUnlock(realBook(f), lock);
    };
    bookMethods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return realBook(f)->pMethods->xCheckReservedLock(realBook(f), out);
    };
    bookMethods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        return realBook(f)->pMethods->xFileControl(realBook(f), op, arg);
    };
    bookMethods.xSectorSize = [](sqlite3_file* f) {
        return realBook(f)->pMethods->xSectorSize(realBook(f));
    };
    bookMethods.xDeviceCharacteristics = [](sqlite3_file* f) {
        return realBook(f)->pMethods->xDeviceCharacteristics(realBook(f));
    };
    // A book in WAL mode shares memory with its other readers, and may be
    // read through a mapping: both pass through.
    bookMethods.xShmMap = [](sqlite3_file* f, int region, int size, int extend,
                             void volatile** memory) {
        return realBook(f)->pMethods->xShmMap(realBook(f), region, size, extend, memory);
    };
    bookMethods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
        return realBook(f)->pMethods->xShmLock(realBook(f), offset, n, flags);
    };
    bookMethods.xShmBarrier = [](sqlite3_file* f) {
        realBook(f)->pMethods->xShmBarrier(realBook(f));
    };
    bookMethods.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
        return realBook(f)->pMethods->xShmUnmap(realBook(f), deleteFlag);
    };
    bookMethods.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** pages) {
        return realBook(f)->pMethods->xFetch(realBook(f), offset, amount, pages);
    };
    bookMethods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* pages) {
        return realBook(f)->pMethods->xUnfetch(realBook(f), offset, pages);
    };
}

void install()
{
    base = sqlite3_vfs_find(nullptr);
    if (!base)
        return;
    vfs = *base;
    vfs.szOsFile = int(std::max(JournalBytes, BookBytes)) + base->szOsFile;
    vfs.zName = "velmarin-buffered-journal";
    vfs.xOpen = open;

    // A journal needs no shared memory and no mapping: version 1.
    methods.iVersion = 1;
    methods.xClose = bufferedClose;
    methods.xRead = bufferedRead;
    methods.xWrite = bufferedWrite;
    methods.xTruncate = bufferedTruncate;
    methods.xSync = [](sqlite3_file* f, int flags) {
        const int code = flush(journal(f));
        return code != SQLITE_OK ? code : real(f)->pMethods->xSync(real(f), flags);
    };
    methods.xFileSize = bufferedFileSize;
    methods.xLock = [](sqlite3_file* f, int lock) {
        return real(f)->pMethods->xLock(real(f), lock);
    };
    methods.xUnlock = [](sqlite3_file* f, int lock) {
        return real(f)->pMethods->xUnlock(real(f), lock);
    };
    methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return real(f)->pMethods->xCheckReservedLock(real(f), out);
    };
    methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        const int code = flush(journal(f));
        return code != SQLITE_OK ? code : real(f)->pMethods->xFileControl(real(f), op, arg);
    };
    methods.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    methods.xDeviceCharacteristics = [](sqlite3_file* f) {
        return real(f)->pMethods->xDeviceCharacteristics(real(f));
    };
    for (int version = 1; version <= 3; ++version)
        installBookMethods(bookMethods[version - 1], version);
    sqlite3_vfs_register(&vfs, 1);
}

} // namespace

void useBufferedJournals()
{
    static const bool installed = (install(), true);
    (void)installed;
}

} // namespace platform
