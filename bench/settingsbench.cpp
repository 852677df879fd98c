// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingsbench.h"

#include "ratiosummary.h"

#include "platform/settings/inisettingsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Measures how long a settings file takes to load, and how that grows with its size and with
// damage to it. Each benchmark writes its own file into a temporary folder before timing, then
// builds a new store and reads one setting in every iteration.
constexpr int ManyKeys = 100000;

// A folder holding morvak/morvak.conf with `keys` keys in [Settings]; a
// damaged file also has a broken header halfway and every tenth key in a
// second spelling, as a file edited by hand may.
std::shared_ptr<QTemporaryDir> settingsFolder(int keys, bool damaged)
{
    // The directory is deleted with its last owner, so the caller must hold the pointer while the
    // file is in use.
    auto folder = std::make_shared<QTemporaryDir>();
    QDir().mkpath(folder->filePath(QStringLiteral("morvak")));
    QFile file(folder->filePath(QStringLiteral("morvak/morvak.conf")));
    if (!file.open(QIODevice::WriteOnly))
        return folder;
    QByteArray text = "[Settings]\n";
    for (int i = 0; i < keys; ++i) {
        text += "BookMarkText" + QByteArray::number(i) + "=\"a description\"\n";
        // Keys 0, 10, 20 and so on get the second spelling, 10,000 extra lines for 100,000 keys.
        if (damaged && i % 10 == 0)
            text += "BOOKMARKTEXT" + QByteArray::number(i) + "=\"in capitals\"\n";
        // The header lacks its closing bracket, and half of the keys come after it.
        if (damaged && i == keys / 2)
            text += "[Broken\n";
    }
    file.write(text);
    return folder;
}

void registerLoad(const char* name, int keys, bool damaged)
{
    benchmark::RegisterBenchmark(name, [keys, damaged](benchmark::State& state) {
        const auto folder = settingsFolder(keys, damaged);
        for (auto _ : state) {
            // Building the store and the first read are both timed, so the load is counted
            // whichever of them does it. FontName is not among the keys written.
            platform::IniSettingsStore store(folder->path());
            benchmark::DoNotOptimize(store.ReadSetting(QStringLiteral("morvak"),
                                                       QStringLiteral("Settings"),
                                                       QStringLiteral("FontName"), {}));
        }
    })->Unit(benchmark::kMillisecond);
}

} // namespace

void registerSettingsBenchmarks()
{
    registerLoad("settings_load/clean_100000", ManyKeys, false);
    registerLoad("settings_load/damaged_100000", ManyKeys, true);
    registerLoad("settings_load/clean_10000", ManyKeys / 10, false);
}

// The names must match those registered above. No goal is passed, so no verdict follows the
// ratios.
void printSettingsRatios(const RatioSummary& summary)
{
    std::printf("settings (goal: a damaged file within 2x a clean one; linear growth near 1):\n");
    summary.printRatio("damaged 100,000-key file / clean one", "settings_load/damaged_100000",
                       "settings_load/clean_100000");
    summary.printRatio("100,000 keys / 10,000 keys (10 for linear growth)",
                       "settings_load/clean_100000", "settings_load/clean_10000");
}
