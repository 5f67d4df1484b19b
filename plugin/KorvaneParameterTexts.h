// What the product tells the host adaptor of a host control's parameter
// beyond the instrument interface (QZ::RTAS::NativeProcess::ParameterTexts):
// the display text the host-automation database gives a value, and the
// component the slot's parameter belongs to. Included by the bundle's entry
// file only.
#pragma once

#include "rtas/NativeProcess_RTAS.h"
#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/HostAutomationDB_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"

#include <functional>
#include <list>
#include <string>

namespace korvane_lv2 {

namespace parameter_texts {

// The longest display text asked for: what a host's value field shows.
inline constexpr int32_t kMaxText = 127;

inline QZ::VANE::DB::HostAutomationDB* hostAutomationOf(QZ::AB::IInstrument& instrument)
{
    auto* product = dynamic_cast<QZ::VANE::AUDIO::KorvaneAudioClassBase*>(&instrument);
    QZ::VANE::DB::Database* database = product != nullptr ? product->getDatabasePtr() : nullptr;
    QZ::VANE::DB::RealTimeControlDB* control = database != nullptr ? database->getRealTimeControlDB() : nullptr;
    return control != nullptr ? control->getHostAutomationDB() : nullptr;
}

inline bool valueText(QZ::AB::IInstrument& instrument, uint32_t index, float value, std::string& text)
{
    QZ::VANE::DB::HostAutomationDB* automation = hostAutomationOf(instrument);
    if (automation == nullptr)
        return false;
    automation->getParamStringFromVal(index, value, text, kMaxText);
    return true;
}

inline bool componentName(QZ::AB::IInstrument& instrument, uint32_t index, std::string& name)
{
    QZ::VANE::DB::HostAutomationDB* automation = hostAutomationOf(instrument);
    const auto* record = automation != nullptr ? automation->getAutomatableParameter(index) : nullptr;
    if (record == nullptr || record->m_sComponentName.empty())
        return false;
    name = record->m_sComponentName;
    return true;
}

// A sample of every automatable type (as the slots were numbered from)
// takes the slots no rack component holds, for the binding's life; then the
// rack's components hold theirs again and the samples are freed.
class SampleBinding {
public:
    SampleBinding(QZ::VANE::DB::HostAutomationDB& automation, QZ::VANE::DB::ComponentsDatabase& registry)
        : m_automation(automation), m_registry(registry)
    {
        m_automation.createListOfAvailableComponents(m_samples);
        for (QZ::VANE::COMP::Component* sample : m_samples)
            if (sample != nullptr)
                m_automation.setupHostAutomationConnections(sample);
        t_pBound = this;
    }
    ~SampleBinding()
    {
        t_pBound = nullptr;
        m_automation.refreshHostAutomationConnections();
        for (QZ::VANE::COMP::Component* sample : m_samples)
            if (sample != nullptr)
                m_registry.deleteComponent(sample, false, false);
    }
    SampleBinding(const SampleBinding&) = delete;
    SampleBinding& operator=(const SampleBinding&) = delete;

    // The binding of this thread's withEveryParameter; null outside one.
    static const SampleBinding* bound() { return t_pBound; }
    const std::list<QZ::VANE::COMP::Component*>& samples() const { return m_samples; }

private:
    static inline thread_local const SampleBinding* t_pBound = nullptr;
    QZ::VANE::DB::HostAutomationDB& m_automation;
    QZ::VANE::DB::ComponentsDatabase& m_registry;
    std::list<QZ::VANE::COMP::Component*> m_samples;
};

inline void withEveryParameter(QZ::AB::IInstrument& instrument, const std::function<void()>& read)
{
    QZ::VANE::DB::HostAutomationDB* automation = hostAutomationOf(instrument);
    QZ::VANE::DB::Database* database = automation != nullptr ? automation->getDatabasePtr() : nullptr;
    QZ::VANE::DB::ComponentsDatabase* registry = database != nullptr ? database->getComponentsDatabase() : nullptr;
    if (registry == nullptr) {
        read();
        return;
    }
    const SampleBinding every(*automation, *registry);
    read();
}

// The parameter a slot acts on: one of a rack component's, or, while
// every parameter is bound, one of a sample's; null for none.
inline QZ::VANE::COMP::ParameterBase* parameterOfSlot(QZ::VANE::DB::HostAutomationDB& automation, uint32_t slot)
{
    const auto inComponent = [&](QZ::VANE::COMP::Component* c) -> QZ::VANE::COMP::ParameterBase* {
        if (c == nullptr || c->getAudio() == nullptr)
            return nullptr;
        for (const auto& [name, parameter] : c->getAudio()->getParameterCollection())
            if (automation.getAutomationIDForParameter(parameter) == int32_t(slot))
                return parameter;
        return nullptr;
    };
    QZ::VANE::DB::Database* database = automation.getDatabasePtr();
    QZ::VANE::DB::SoundDatabase* sound = database != nullptr ? database->getSoundDatabase() : nullptr;
    for (QZ::VANE::COMP::Component* c = sound != nullptr ? sound->getRack()->getComponentList() : nullptr; c != nullptr;
         c = c->getNext())
        if (QZ::VANE::COMP::ParameterBase* parameter = inComponent(c))
            return parameter;
    if (const SampleBinding* binding = SampleBinding::bound())
        for (QZ::VANE::COMP::Component* sample : binding->samples())
            if (QZ::VANE::COMP::ParameterBase* parameter = inComponent(sample))
                return parameter;
    return nullptr;
}

// An on/off parameter is a switch of two states; one that is on only while
// pressed (the loop machine's buttons, a tape deck's Stop)
// is a button that acts once each time it goes on.
inline QZ::HOSTLIB::ControlDescription::eTwoState twoState(QZ::AB::IInstrument& instrument, uint32_t index)
{
    using QZ::HOSTLIB::ControlDescription;
    QZ::VANE::DB::HostAutomationDB* automation = hostAutomationOf(instrument);
    QZ::VANE::COMP::ParameterBase* parameter = automation != nullptr ? parameterOfSlot(*automation, index) : nullptr;
    if (parameter == nullptr || !parameter->isBool())
        return ControlDescription::eNotTwoState;
    return parameter->hasFlag(QZ::VANE::COMP::ParameterBase::kMomentary) ? ControlDescription::eButton
                                                                          : ControlDescription::eSwitch;
}

} // namespace parameter_texts

inline QZ::RTAS::NativeProcess::ParameterTexts parameterTexts()
{
    return {parameter_texts::valueText, parameter_texts::componentName, parameter_texts::withEveryParameter,
            parameter_texts::twoState};
}

} // namespace korvane_lv2
