/*
 * Builds the head presets by letting real components save themselves, so the data has exactly the
 * form CabinetHead::loadLocalPreset reads. write assembles a head and one cabinet on the stack,
 * sets the table's values and saves the head; writeFiles wraps each result in a presets file.
 */
#include "src/components/CabinetHead/CabinetHeadPresets_COMP.h"

#include "src/components/Cabinet/Cabinet_COMP.h"
#include "src/components/CabinetHead/CabinetHead_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/database/LocalPresetsDB_DB.h"
#include "gp/src/Common/MemoryStream_GP.h"


#include <cstring>
#include <utility>
#include <fstream>

namespace QZ::VANE::COMP {

// The number of rows must equal kNumInitPresets: a missing row would be filled with a null name,
// which find hands to strcmp. The names also matter to CabinetHeadAudio::loadFirstLocalPreset,
// which uses them to tell the amplifiers' presets from others.
const tCabinetHeadPreset CabinetHeadPresets::s_InitPresets[kNumInitPresets] = {
    {kOwnPresetName, -1, -1, -1},  {"Videdavu INIT", 9, 0, 0}, {"DA Rir INIT", 5, 0, 1},
    {"Darez Idazer INIT", 4, 0, 0}, {"Zeruz INIT", 6, 1, 0},    {"Rado Zev INIT", 8, 3, 0},
    {"Zedo 800 INIT", 12, 0, 0},    {"Vezavadez INIT", 14, 0, 1}, {"DadiZO INIT", 19, 3, 0},
};

const tCabinetHeadPreset* CabinetHeadPresets::find(const char* name)
{
    for (const tCabinetHeadPreset& preset : s_InitPresets) {
        if (name != nullptr && std::strcmp(preset.name, name) == 0)
            return &preset;
    }
    return nullptr;
}

namespace {

void setUpPresetComponent(Component& component)
{
    // The parts come first because getAudio is used right after, and the parameters must be
    // registered before they can take their defaults.
    component.createComponentParts();
    component.init();
    component.getAudio()->registerParameters();
    component.getAudio()->setDefaultParamValues();
}

} // namespace

void CabinetHeadPresets::write(const tCabinetHeadPreset& preset, QZ::GP::Stream& stream)
{
    // A head and its cabinet outside any rack, linked as the rack links them.
    CabinetHead head;
    Cabinet cabinet;
    setUpPresetComponent(head);
    setUpPresetComponent(cabinet);
    // Both links are set before onInserted: the cabinet finds its head by looking up, and the head
    // lists its cabinets by walking down. Without that list saveLocalPreset would write no
    // cabinet.
    head.setNextItem(&cabinet);
    cabinet.setPrevItem(&head);
    cabinet.onInserted();
    head.resume();
    cabinet.resume();
    const std::pair<const char*, int> values[] = {{"Cabinet", preset.cabinet}, {"Mic", preset.mic}, {"Mic Pos", preset.position}};
    for (const auto& [name, value] : values)
        if (value >= 0)
            cabinet.getAudio()->findParameterByName(name)->setValue(value);
    head.saveLocalPreset(stream);
    // Unlinked before the two locals are destroyed, so neither is left pointing at the other.
    cabinet.setPrevItem(nullptr);
    head.setNextItem(nullptr);
}

bool CabinetHeadPresets::writeFiles(const std::string& folder)
{
    using QZ::VANE::DB::LocalPresetsDB;
    bool written = true;
    for (const tCabinetHeadPreset& init : s_InitPresets) {
        ComponentPreset preset;
        preset.m_sName = init.name;
        {
            QZ::GP::MemoryStream data;
            data.init(QZ::GP::IStorage::eReadWrite, 128, 128);
            write(init, data);
            // The stream position after writing is the length of the data; the buffer itself may
            // be larger.
            preset.m_aData.assign(data.getBuffer(), data.getBuffer() + data.getPos());
        }
        QZ::GP::MemoryStream file;
        file.init(QZ::GP::IStorage::eReadWrite, 256, 256);
        LocalPresetsDB::writePresetFile(file, static_cast<QZ::VANE::DB::ComponentsTable>(CabinetHead::kTableID), preset);
        const std::string path = folder + "/" + LocalPresetsDB::generateFailSafeFileName(init.name) + "." +
                                 LocalPresetsDB::kExtension;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.getBuffer()), static_cast<std::streamsize>(file.getPos()));
        // A failed open or write shows up in the flush. It stands on the left of the && so that it
        // runs even after an earlier failure, and the remaining presets are still written.
        written = static_cast<bool>(out.flush()) && written;
    }
    return written;
}

} // namespace QZ::VANE::COMP
