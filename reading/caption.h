// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace reading {

// The main window's caption for a page: the title, the part of the book when
// the page's first section has one, and the page or page range. Query mode
// always shows the single page of the first section.
QString AssignCaption(const QString& FromPage, const QString& ToPage, const QString& roman,
                      bool queryActive);

} // namespace reading
