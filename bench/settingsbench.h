// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class RatioSummary;

// Registers the benchmarks of loading a settings file of many keys: clean,
// damaged, and a tenth of the size, each beside the others.
void registerSettingsBenchmarks();
// Prints how loading grows with the file and what damage costs.
void printSettingsRatios(const RatioSummary& summary);
