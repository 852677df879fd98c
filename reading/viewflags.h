// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The flags that keep the reading view's nested notifications apart. All are
// clear at start.
struct ViewFlags {
    bool ComposingPage = false;      // a page is being composed: compose nothing more
    bool PageSearchActive = false;   // a page search is running: a failed find is silent
    bool PageFound = false;          // the last notification was not a failed page-search find
    bool SectionListFilling = false; // the section list is being filled: a pick moves nothing
    bool QueryActive = false;        // query mode: the main record set holds a query's result
};
