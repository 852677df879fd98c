// SPDX-License-Identifier: GPL-3.0-or-later
#include "watchingvfs.h"

#include <sqlite3.h>

#include <cstring>

namespace testsupport {
namespace {

// Puts a layer between SQLite and its default VFS that forwards file calls and consults a callback
// before writes. install() copies the default VFS and replaces its open function; SQLite then
// calls open(), which opens the real file in memory of its own and gives the handle the forwarding
// table. All state is global, so one callback serves every connection using the layer.
sqlite3_vfs* base = nullptr;
sqlite3_vfs vfs{};
sqlite3_io_methods methods{};
WatchingVfs::Write onWrite;

// `head` must stay first: SQLite allocates szOsFile bytes and passes them as a sqlite3_file*,
// which is cast back to File*.
struct File {
    sqlite3_file head;
    sqlite3_file* real;
    int flags;
};

sqlite3_file* real(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file)->real;
}

int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* mine = reinterpret_cast<File*>(file);
    mine->flags = flags;
    mine->real = static_cast<sqlite3_file*>(sqlite3_malloc(base->szOsFile));
    // Zeroed so that pMethods reads as null if the real open fails before setting it.
    std::memset(mine->real, 0, std::size_t(base->szOsFile));
    const int code = base->xOpen(base, name, mine->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open. When it is null no
    // close follows, so the memory is freed here instead.
    file->pMethods = mine->real->pMethods ? &methods : nullptr;
    if (!file->pMethods)
        sqlite3_free(mine->real);
    return code;
}

void makeMethods()
{
    methods.iVersion = 1;
    methods.xClose = [](sqlite3_file* f) {
        const int code = real(f)->pMethods->xClose(real(f));
        sqlite3_free(real(f));
        return code;
    };
    methods.xRead = [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) {
        return real(f)->pMethods->xRead(real(f), d, n, o);
    };
    methods.xWrite = [](sqlite3_file* f, const void* d, int n, sqlite3_int64 o) {
        // With no callback set, writes go straight through; a code other than SQLITE_OK means the
        // real file is not touched.
        const int code = onWrite ? onWrite(reinterpret_cast<File*>(f)->flags, n) : SQLITE_OK;
        return code != SQLITE_OK ? code : real(f)->pMethods->xWrite(real(f), d, n, o);
    };
    methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
        return real(f)->pMethods->xTruncate(real(f), size);
    };
    methods.xSync = [](sqlite3_file* f, int flags) {
        return real(f)->pMethods->xSync(real(f), flags);
    };
    methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
        return real(f)->pMethods->xFileSize(real(f), size);
    };
    methods.xLock = [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); };
    methods.xUnlock = [](sqlite3_file* f, int lock) {
        return real(f)->pMethods->xUnlock(real(f), lock);
    };
    methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return real(f)->pMethods->xCheckReservedLock(real(f), out);
    };
    methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        return real(f)->pMethods->xFileControl(real(f), op, arg);
    };
    methods.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    methods.xDeviceCharacteristics = [](sqlite3_file* f) {
        return real(f)->pMethods->xDeviceCharacteristics(real(f));
    };
}

} // namespace

void WatchingVfs::install(Write write)
{
    onWrite = std::move(write);
    // Once installed, a further call only swaps the callback; copying again could make the layer
    // its own base.
    if (base)
        return;
    base = sqlite3_vfs_find(nullptr);
    vfs = *base;
    vfs.iVersion = 1;
    vfs.szOsFile = int(sizeof(File));
    vfs.zName = "watching";
    vfs.xOpen = open;
    makeMethods();
    sqlite3_vfs_register(&vfs, 1);
}

void WatchingVfs::remove()
{
    if (base)
        sqlite3_vfs_register(base, 1);
}

} // namespace testsupport
