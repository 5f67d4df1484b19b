/*
 * Binding and parameter changes both end in followSync, which sets the tap control's disabled
 * state afresh from the sync parameter.
 */
#include "src/components/Framework/TapSyncPanel_COMP.h"

#include "src/components/Framework/ParameterBase_COMP.h"

#include <cstring>

namespace QZ::VANE::COMP {

// Keeps the syncParameter pointer without copying the text, so the string must outlive the panel.
TapSyncPanel::TapSyncPanel(unsigned long tableID, int view, int32_t tapID, const char* syncParameter,
                           std::span<const PanelHint> hints)
    : EffectPanel(tableID, view, hints)
    , m_iTapID(tapID)
    , m_pSyncParameter(syncParameter)
{
}

void TapSyncPanel::registerParameterControls()
{
    EffectPanel::registerParameterControls();
    followSync();
}

void TapSyncPanel::onParameterChanged(ParameterBase* parameter)
{
    EffectPanel::onParameterChanged(parameter);
    // Changes arriving before initialization can be skipped because registerParameterControls
    // calls followSync itself.
    if (isInitialized() && parameter != nullptr && std::strcmp(parameter->getDisplayName(), m_pSyncParameter) == 0)
        followSync();
}

void TapSyncPanel::followSync() { disable(unsigned(m_iTapID), isParameterOn(m_pSyncParameter)); }

} // namespace QZ::VANE::COMP
