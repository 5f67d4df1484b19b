// Test support for host automation: the real host-automation database over
// the stand-in rack, numbering three gain-stage types.
#pragma once

#include "ProductRack.h"

#include "src/database/ABAutomationEvent_AUDIO.h"
#include "src/database/HostAutomationDB_DB.h"

#include <functional>
#include <list>
#include <string>
#include <vector>

namespace korvane_test {

// Gain stages under other table IDs: a type with one reserved slot (21000)
// and one named like the product's tube compressor (24000).
template <unsigned long kID>
class GainStageOfType : public GainStageComponent {
public:
    static constexpr unsigned long kTableID = kID;
    unsigned long getComponentsTableID() const override { return kID; }
};
using WahStandIn = GainStageOfType<21000>;
using TubeCompStandIn = GainStageOfType<24000>;

// A version stamp of a parameter added after the first release.
constexpr uint32_t kLaterStamp = 2401011200u;

// A host value for the slot, as the audio class hands it over.
inline void sendHostValue(QZ::VANE::DB::HostAutomationDB& automation, uint32_t slot, float value)
{
    QZ::VANE::AUDIO::ABAutomationEvent event;
    event.setIndex(slot);
    event.setValue(value);
    automation.doEvent(event);
}

// What a test runs while the connections' lock is held: the value text of
// "Invert" calls it (empty: nothing).
inline std::function<void()>& whileInvertTextIsMade()
{
    static std::function<void()> hook;
    return hook;
}
inline void invertText(float normalised, std::string& text, Component*)
{
    if (whileInvertTextIsMade())
        whileInvertTextIsMade()();
    text = normalised >= 0.5f ? "inverted" : "straight";
}

// Numbers three types: the wah, the tube compressor and the gain stage.
// "Gain" is automatable from the start, "Invert" was added later.
class TestHostAutomation : public QZ::VANE::DB::HostAutomationDB {
public:
    void createListOfAvailableComponents(std::list<Component*>& components) override
    {
        for (unsigned long type : {21000ul, 24000ul, 77000ul, 99000ul}) {
            Component* sample = createComponentForAutomationSetup(static_cast<QZ::VANE::DB::ComponentsTable>(type));
            if (sample != nullptr) {
                auto* unit = static_cast<GainStageAU*>(sample->getAudio());
                unit->m_pGain->setFlag(ParameterBase::kAutomatable, true);
                unit->m_pInvert->setFlag(ParameterBase::kAutomatable, true);
                unit->m_pInvert->setVersionStamp(kLaterStamp);
                unit->m_pInvert->setValueToText(invertText);
            }
            components.push_back(sample);
        }
    }
};

inline std::vector<QZ::VANE::COMP::ComponentDescriptor*> typesWithAutomation()
{
    std::vector<QZ::VANE::COMP::ComponentDescriptor*> types = productTypes();
    types.push_back(describe<WahStandIn>("Wah"));
    types.push_back(describe<TubeCompStandIn>("Tube Compressor"));
    return types;
}

// A rack with host automation set up; gain stages of the numbered types go
// in with addStage.
class HostAutomationRig {
public:
    HostAutomationRig()
    {
        m_aDatabase.announceDatabase(&m_aAutomation);
        m_aAutomation.setupHostAutomatableParameters();
    }
    GainStageAU* addStage(unsigned long type, Component* before = nullptr)
    {
        Component* component = m_aDatabase.getComponentsDatabase()->createComponent(static_cast<int>(type));
        m_aDatabase.rack().insertComponent(component, before, true, false, true);
        return static_cast<GainStageAU*>(component->getAudio());
    }

    FixedRackDatabase m_aDatabase{typesWithAutomation()};
    TestHostAutomation m_aAutomation;
};

} // namespace korvane_test
