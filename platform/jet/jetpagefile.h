// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdio>

namespace platform {

// The stream through which libmdb reads the pages of a Jet file, read from
// the file in large blocks with pread and kept in a small cache of its own.
//
// libmdb seeks to the end, seeks to the page and reads it through stdio for
// every page it reads, and reads most pages many times over (a data page
// again after each long value it follows): three or four system calls per
// 4 KB. Through this stream a seek is arithmetic and a page read again is a
// copy from memory; the table and row logic stay libmdb's own.
//
// Opens `path` read-only; null when it cannot be opened. The stream is
// read-only, and fclose() frees the cache and closes the file.
std::FILE* openJetPageStream(const QString& path);

} // namespace platform
