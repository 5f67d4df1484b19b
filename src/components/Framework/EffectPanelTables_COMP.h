// What the effect panels bind, view by view: the form, the framework's header
// controls (-1 where the form has none) and the parameter controls in the
// order they are bound. One row per component type of the dynamics,
// equaliser, filter and wah, modulation, delay and reverb families; the
// skin's forms are laid out from the same data (tools/effects-skin).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace QZ::VANE::COMP {

// How a panel shows a parameter.
enum class ePanelControl : uint8_t {
    eKnob,   // a selector control
    eSwitch, // a two-state switch
    eLamp,   // a selector control that only shows: disabled once bound
};

struct PanelBinding {
    int32_t controlID;
    const char* parameter; // display name
    ePanelControl kind;
};

struct PanelTable {
    uint32_t formID = 0; // 0: the type has no such view
    int32_t presetNameEdit = -1;
    int32_t presetMenu = -1;
    int32_t toSmall = -1;
    int32_t toMid = -1;
    int32_t toBig = -1;
    int32_t deleteSwitch = -1;
    int32_t onOffSwitch = -1;
    int32_t onOffLamp = -1;
    std::span<const PanelBinding> bindings;
};

struct EffectPanelType {
    const char* name;
    unsigned long tableID;
    std::array<PanelTable, 3> views; // small, mid, big
};

std::span<const EffectPanelType> effectPanelTypes();

// The table of a type's view (0 small, 1 mid, 2 big); null for a type that
// is not here or a view it does not have.
inline const PanelTable* findEffectPanel(unsigned long tableID, int view)
{
    for (const EffectPanelType& type : effectPanelTypes())
        if (type.tableID == tableID && view >= 0 && view < 3 && type.views[size_t(view)].formID != 0)
            return &type.views[size_t(view)];
    return nullptr;
}

} // namespace QZ::VANE::COMP
