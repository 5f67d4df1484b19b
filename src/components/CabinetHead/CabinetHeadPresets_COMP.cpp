#include "src/components/CabinetHead/CabinetHeadPresets_COMP.h"

#include "src/components/Cabinet/Cabinet_COMP.h"
#include "src/components/CabinetHead/CabinetHead_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"

#include <cstring>

namespace QZ::VANE::COMP {

const tCabinetHeadPreset CabinetHeadPresets::s_InitPresets[kNumInitPresets] = {
    {"Videdavu INIT", 9, 0, 0},      {"DA Rir INIT", 5, 0, 1},      {"Darez Idazer INIT", 4, 0, 0},
    {"Zeruz INIT", 6, 1, 0},         {"Rado Zev INIT", 8, 3, 0},    {"Zedo 800 INIT", 12, 0, 0},
    {"Vezavadez INIT", 14, 0, 1},    {"DadiZO INIT", 19, 3, 0},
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
    head.setNextItem(&cabinet);
    cabinet.setPrevItem(&head);
    cabinet.onInserted();
    head.resume();
    cabinet.resume();
    cabinet.getAudio()->findParameterByName("Cabinet")->setValue(preset.cabinet);
    cabinet.getAudio()->findParameterByName("Mic")->setValue(preset.mic);
    cabinet.getAudio()->findParameterByName("Mic Pos")->setValue(preset.position);
    head.saveLocalPreset(stream);
    cabinet.setPrevItem(nullptr);
    head.setNextItem(nullptr);
}

} // namespace QZ::VANE::COMP
