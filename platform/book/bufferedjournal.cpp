#include "bufferedjournal.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform {
namespace {

// Sixteen journaled pages of 4 KiB in one write. SQLite's unix layer
// writes less than 128 KiB at a time: a larger write would be cut short.
constexpr int BufferBytes = 64 << 10;

// A journal opened by the file layer beneath, with the writes not yet made.
// The file beneath lies right after this in the same memory; a file that is
// not a journal lies at its start instead and is the one SQLite uses.
struct Journal {
    sqlite3_file head;
    sqlite3_file* real;
    char* buffer;
    sqlite3_int64 start; // where in the file the buffer's bytes go
    int used;
};

constexpr std::size_t JournalBytes = (sizeof(Journal) + 7) / 8 * 8;

sqlite3_vfs* base = nullptr;
sqlite3_vfs vfs{};
sqlite3_io_methods methods{};

Journal* journal(sqlite3_file* file)
{
    return reinterpret_cast<Journal*>(file);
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
    // Bytes that cannot be written by now are let go: SQLite writes no page
    // of the book before the journal is synced, so none of them is needed
    // to roll the book back.
    const int flushed = flush(journal(f));
    const int closed = real(f)->pMethods->xClose(real(f));
    sqlite3_free(journal(f)->buffer);
    journal(f)->buffer = nullptr;
    return flushed != SQLITE_OK ? flushed : closed;
}

int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    if (!(flags & SQLITE_OPEN_MAIN_JOURNAL))
        return base->xOpen(base, name, file, flags, outFlags);
    Journal* mine = journal(file);
    std::memset(mine, 0, sizeof(Journal));
    mine->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + JournalBytes);
    const int code = base->xOpen(base, name, mine->real, flags, outFlags);
    // The file beneath is closed through this one whenever it has methods.
    mine->head.pMethods = mine->real->pMethods ? &methods : nullptr;
    return code;
}

void install()
{
    base = sqlite3_vfs_find(nullptr);
    if (!base)
        return;
    vfs = *base;
    vfs.szOsFile = int(JournalBytes) + base->szOsFile;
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
    sqlite3_vfs_register(&vfs, 1);
}

} // namespace

void useBufferedJournals()
{
    static const bool installed = (install(), true);
    (void)installed;
}

} // namespace platform
