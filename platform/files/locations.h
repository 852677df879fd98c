// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace platform {

// Where the book is looked for. Places written under "c:\" are under the
// per-user data folder; places under "d:\" are under the program's data
// folder (<program folder>/../share, in the build tree as when installed).
struct Locations {
    QString userDataRoot;    // "c:\"
    QString programDataRoot; // "d:\"
    QString currentDirectory;

    static Locations forThisProgram();

    // Maps a place of the book location table, written with a drive prefix
    // and backslashes ("c:\hvlyn\morvak\morvak.mdb"), to a path here. The
    // drive letter may be of either case; a place without a drive keeps its
    // form (a relative place stays relative, backslashes become slashes). A
    // place on a drive with no root here maps to an empty path.
    QString map(const QString& place) const;
};

// The reader's home folder, where the save dialogs start.
QString homeFolder();

// True when a file of that name can be opened for reading, or exists but
// reading it is not permitted. False for a missing file or folder, an empty
// path or a folder.
bool FileExists(const QString& path);

} // namespace platform
