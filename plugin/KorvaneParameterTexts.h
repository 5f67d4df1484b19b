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
    }
    ~SampleBinding()
    {
        m_automation.refreshHostAutomationConnections();
        for (QZ::VANE::COMP::Component* sample : m_samples)
            if (sample != nullptr)
                m_registry.deleteComponent(sample, false, false);
    }
    SampleBinding(const SampleBinding&) = delete;
    SampleBinding& operator=(const SampleBinding&) = delete;

private:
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

} // namespace parameter_texts

inline QZ::RTAS::NativeProcess::ParameterTexts parameterTexts()
{
    return {parameter_texts::valueText, parameter_texts::componentName, parameter_texts::withEveryParameter};
}

} // namespace korvane_lv2
