// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Makes SQLite's default file layer, from now on, gather the writes to a
// rollback journal that follow one another into large ones. SQLite writes
// each page it journals as three writes (its number, the page, a checksum);
// a store of many notes journals thousands of pages, and these small writes
// cost more than the bytes themselves. The gathered bytes are written
// before anything else is done with the journal (a sync above all), and
// before any write to the book it journals, whatever the book's
// `synchronous` setting: a journal reaches the file no later than it would
// have without the gathering. A write that fails is told at that next step,
// which then fails. Other files pass through untouched. Called before a
// connection opens; once is enough, more do nothing.
void useBufferedJournals();

} // namespace platform
