// Component presets and the rack clipboard: reading a type folder of 200
// presets, and copying and pasting 10 components (the content's size, and
// the time from the paste to its one recompilation).
#include "tests/korvane/ProductRack.h"

#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/LocalPresetsDB_DB.h"
#include "src/database/RackSelection_DB.h"
#include "uia/src/Services/ClipBoard_UIA.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace korvane_test;
using QZ::VANE::DB::ComponentsTable;
using QZ::VANE::DB::LocalPresetsDB;

void BM_ReadTypeFolderOf200Presets(benchmark::State& state)
{
    using QZ::GP::Registry;
    Registry::init("QZ Korvane", "korvane-bench-presets");
    QZ::GP::FileTypeManager::init();
    auto registration = QZ::GP::FileTypeManager::beginRegister();
    // The type is registered between beginRegister and endRegister, and the token is kept because
    // the unregister call at the end needs it.
    QZ::GP::FileTypeManager::registerType("Local presets database", "Local presets database", "lpd",
                                          QZ::GP::makeMacMagic("aLPD"));
    QZ::GP::FileTypeManager::endRegister(registration);
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "korvane-bench-presets";
    // The folder name is fixed, so files left by an interrupted run would be read along with the
    // new ones; clearing it first keeps the count at 200.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Gain Stage");
    // The preset folder is given as a colon-separated path whose closing colon marks a folder. It
    // is set before the database is built and removed only after the block below has destroyed it.
    Registry::set(LocalPresetsDB::kFolderKey, QZ::GP::FileName::POSIX2HFSPath(root.string()) + ":",
                  Registry::eSetApplication);
    {
        FixedRackDatabase db;
        GainStageComponent* stage = db.addGainStage();
        QZ::VANE::COMP::ComponentPreset preset;
        LocalPresetsDB& presets = *db.getComponentsDatabase()->getLocalPresetsDB();
        // The stage's settings are captured once; the 200 files then differ only in the preset
        // name, which also gives each its file name.
        presets.createPreset(stage, preset);
        for (int i = 0; i < 200; ++i) {
            preset.m_sName = "Preset " + std::to_string(i);
            QZ::GP::MemoryStream file;
            // A new stream for each preset starts at position 0, so getPos() after the write is
            // the exact number of bytes to put in the file.
            file.init(QZ::GP::IStorage::eReadWrite, 256, 256);
            LocalPresetsDB::writePresetFile(file, static_cast<ComponentsTable>(GainStageComponent::kTableID), preset);
            std::ofstream out(root / "Gain Stage" / (preset.m_sName + ".lpd"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.getBuffer()), file.getPos());
        }
        const auto type = static_cast<ComponentsTable>(GainStageComponent::kTableID);
        for (auto _ : state) {
            presets.reloadPresets(type);
            benchmark::DoNotOptimize(presets.getNumPresets(type));
        }
        // Reported so that a reader can see the folder was really read: the figure should be 200.
        state.counters["presets"] = presets.getNumPresets(type);
    }
    Registry::remove(LocalPresetsDB::kFolderKey, Registry::eSetApplication);
    Registry::deInit();
    QZ::GP::FileTypeManager::unregister(registration);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_ReadTypeFolderOf200Presets)->Unit(benchmark::kMillisecond);

void BM_CopyAndPaste10Components(benchmark::State& state)
{
    FixedRackDatabase db;
    QZ::VANE::DB::RackSelection& selection = db.getRackSelection();
    for (int i = 0; i < 10; ++i)
        selection.onComponentSelection(db.addGainStage(), true, false);
    QZ::GP::MemoryStream content;
    content.init(QZ::GP::IStorage::eReadWrite, 0, 128);
    // Built once, outside the timed loop, only to report the size of the content for ten stages.
    selection.createClipboardContent(content);
    state.counters["content bytes"] = static_cast<double>(content.getPos());
    // Each paste goes before the last selected stage.
    for (auto _ : state) {
        selection.onCopy();
        selection.onPaste(); // ends with the one recompilation
        state.PauseTiming();
        // Takes the paste back while the clock is stopped. Without it the rack would grow by ten
        // stages with each iteration, and later pastes would recompile an ever larger rack.
        db.undoStep();
        state.ResumeTiming();
    }
    // The clipboard is reached through static calls and outlives db, so it is emptied here to
    // leave nothing for a later benchmark.
    QZ::UIA::ClipBoard::clear();
}
BENCHMARK(BM_CopyAndPaste10Components)->Unit(benchmark::kMillisecond);

} // namespace
