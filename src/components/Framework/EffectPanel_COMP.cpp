/*
 * Binds a form's controls to component parameters by walking one table row, which the constructor
 * picks and every later lookup reads. Controls are found by ID and parameters by display name; a
 * control that is missing or cannot be connected is traced and skipped, and the loop goes on. The
 * remaining methods let derived panels query the component, the host editor and the meters, and
 * they test each pointer on the way.
 */
#include "src/components/Framework/EffectPanel_COMP.h"

#include "gp/src/Common/DebugTrace_GP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/AudioClassLink_AUDIO.h"
#include "src/database/Database_DB.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Controls/LevelMeter_GUI.h"
#include "rtas/Synth_RTAS.h"

namespace QZ::VANE::COMP {

namespace {

const PanelTable& tableFor(unsigned long tableID, int view)
{
    // Static because the panel keeps a reference to the result; its empty bindings and -1 header
    // IDs make the panel bind nothing.
    static const PanelTable kNone;
    const PanelTable* table = findEffectPanel(tableID, view);
    if (table == nullptr)
        table = findEffectPanel(tableID, Component::eMid);
    return table != nullptr ? *table : kNone;
}

} // namespace

EffectPanel::EffectPanel(unsigned long tableID, int view, std::span<const PanelHint> hints)
    : m_rTable(tableFor(tableID, view))
    , m_aHints(hints)
{
}

bool EffectPanel::init()
{
    const bool ok = ComponentUI::init();
    for (const PanelHint& hint : m_aHints)
        if (auto* control = dynamic_cast<QZ::VANE::GUI::HintSwitch*>(findPanelControl(hint.controlID)))
            control->setHintText(hint.text);
    return ok;
}

void EffectPanel::registerParameterControls()
{
    ComponentUI::registerParameterControls();
    for (const PanelBinding& binding : m_rTable.bindings) {
        // The lookup has already written the trace line, so the skip is silent here.
        if (findPanelControl(binding.controlID) == nullptr)
            continue;
        if (!connectPoller(unsigned(binding.controlID), binding.parameter)) {
            QZ::GP::DebugTrace::outputString("Panel form %u: control %d cannot show \"%s\"\n", m_rTable.formID,
                                             binding.controlID, binding.parameter);
            continue;
        }
        // Reached only after connectPoller succeeded, so a lamp that could not be connected is not
        // disabled.
        if (binding.kind == ePanelControl::eLamp)
            disable(unsigned(binding.controlID), true);
    }
}

QZ::XGL::Control* EffectPanel::findPanelControl(int32_t id) const
{
    // The sign test comes before the cast, since -1 would turn into ID 4294967295.
    QZ::XGL::Control* control = id >= 0 ? getControl(uint32_t(id)) : nullptr;
    if (control == nullptr)
        QZ::GP::DebugTrace::outputString("Panel form %u has no control %d\n", m_rTable.formID, id);
    return control;
}

bool EffectPanel::isParameterOn(const char* name) const
{
    ComponentAudio* audio = getComponent() != nullptr ? getComponent()->getAudio() : nullptr;
    ParameterBase* parameter = audio != nullptr ? audio->findParameterByName(name) : nullptr;
    return parameter != nullptr && parameter->getNormedValue() >= 0.5f;
}

QZ::RTAS::Synth* EffectPanel::getHostEditor() const
{
    QZ::VANE::DB::Database* database = getDatabasePtr();
    QZ::VANE::AUDIO::AudioClassLink* instrument = database != nullptr ? database->getIInstrument() : nullptr;
    // The cast gives null both for a null interface and for one that is not a Synth.
    return dynamic_cast<QZ::RTAS::Synth*>(instrument != nullptr ? instrument->getHostInterface() : nullptr);
}

bool EffectPanel::isComponentSuspended() const { return getComponent() != nullptr && getComponent()->isSuspended(); }

void EffectPanel::setMeterLevel(int32_t id, float level)
{
    // Bypasses findPanelControl, so a form without this meter writes no trace line at each level
    // update.
    if (auto* meter = dynamic_cast<QZ::VANE::GUI::LevelMeter*>(getControl(uint32_t(id))))
        meter->setLevel(level);
}

} // namespace QZ::VANE::COMP
