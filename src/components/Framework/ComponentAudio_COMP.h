// The audio unit of a component: owns its parameters and modulation
// sources, describes its audio data and hands the compiled audio rack the
// static functions that process that data.
#pragma once

#include "gp/src/Common/Assertion_GP.h"
#include "src/components/Framework/Aligner_COMP.h"
#include "src/components/Framework/ComponentCallData_COMP.h"
#include "src/components/Framework/Parameter_COMP.h"
#include "src/database/DatabaseOwner_DB.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace QZ::AB {
struct ParameterInfo;
}
namespace QZ::GP {
class Stream;
}
namespace QZ::VANE::AUDIO {
class RackBlocker;
}

namespace QZ::VANE::COMP {

class Component;
class ComponentAudio;
class ComponentAudioData;
class MidiEvent;
class Modulator;
class ModulationLink;

// The adaptor of the "On/Off" switch: keeps the last value written and, when
// it differs from the data's on flag, switches the flag and starts the fade.
class ComponentOnOffAdaptor : public ValueAdaptor<bool> {
public:
    explicit ComponentOnOffAdaptor(ComponentAudio* unit) : m_pUnit(unit) {}

    void onValueChanged(ComponentAudioData* data, const bool& value) override;
    bool getRealValue(ComponentAudioData* data) override;

private:
    ComponentAudio* m_pUnit;
    std::atomic<bool> m_bValue{false};
};

class ComponentAudio : public Aligner, public QZ::VANE::DB::DatabaseOwner {
public:
    // Transparent comparison: look-ups by C string allocate nothing, so they are
    // safe on the audio thread.
    using ParameterMap = std::map<const std::string, ParameterBase*, std::less<>>;

    ComponentAudio();
    ~ComponentAudio() override;

    // Announces the database to the component's audio data.
    void onDatabaseSet() override;
    virtual void init();
    virtual void deInit();
    // The audio chunk: every parameter's chunk behind its short ID.
    virtual void save(QZ::GP::Stream& stream);
    virtual void load(QZ::GP::Stream& stream);
    virtual BufferFunction getBufferFunction() const = 0;
    // The routine the rack may call in place of the buffer function at full
    // gain, given the live data as connected; null (the default): always the
    // buffer function.
    virtual UnfadedFunction getUnfadedFunction(const ComponentAudioData*) const { return nullptr; }
    virtual ControllerRateFunction getControllerRateFunction() const = 0;
    // Audio thread; units of components that want MIDI handle it here.
    virtual void doMidi(ComponentAudioData* data, MidiEvent* event);
    virtual int getComponentAudioDataSize() const = 0;
    virtual void inPlaceNew(void* memory) = 0;
    virtual void inPlaceDelete(void* memory) = 0;
    // Byte copies between the live copy and the internal copy.
    virtual void storeAudioDataState(ComponentAudioData* data) = 0;
    virtual void restoreAudioDataState(ComponentAudioData* data) = 0;
    virtual void registerParameters();
    virtual void registerModulators();
    virtual void setupConnections() = 0;
    virtual void onRecompile();
    virtual void setSampleRate(float sampleRate, int controlPeriod);
    virtual void onParameterChanged(ParameterBase* parameter);
    virtual void setDefaultParamValues();
    // The values of a component the user has just inserted: switched on,
    // then its type's own initial values (initParameters).
    void setFreshValues();
    // Switch off and on with the fade.
    virtual void suspend();
    virtual void resume();
    virtual ComponentAudioData* getInternalAudioDataCopy() = 0;
    // Describes a parameter to the host for host automation.
    virtual void setupABParameterInfo(QZ::AB::ParameterInfo& info, ParameterBase* parameter);
    virtual void initParameters();

    void setComponent(Component* component) { m_pComponent = component; }
    Component* getComponent() const { return m_pComponent; }
    bool hasComponent() const { return m_pComponent != nullptr; }
    bool isInitialized() const { return m_bInitialized; }
    // The component's visibility as the audio thread may read it: the
    // component sets it with its own (editing thread), the audio thread
    // never reads the component's view state.
    void setShown(bool shown) { m_bShown.store(shown, std::memory_order_relaxed); }
    bool isShown() const { return m_bShown.load(std::memory_order_relaxed); }

    const ParameterMap& getParameterCollection() const { return m_aParametersByName; }
    ParameterBase* findParameterByName(const char* name) const;
    ParameterBase* findParameterByID(const char* id) const;

    template <typename T>
    Parameter<T>* registerParameter(ValueAdaptor<T>* adaptor, const char* name, const char* id,
                                    ValueToTextFunction toText, bool saved, bool ownsAdaptor);
    void registerModulator(Modulator* modulator, const char* name, const char* id);
    const std::vector<Modulator*>& getModulators() const { return m_aModulators; }

    void registerModulatorsAtDB();
    void unregisterModulatorsAtDB();
    // Removes every connection of real-time control to the parameters.
    void unregisterAllParameters();
    // Every parameter sends its current value again, in display-name order.
    void sendCapsuleValuesToAudioEngine();
    // Writes the version stamp yy mm dd hh mi into every parameter so far.
    void setTimeParametersWereAdded(int yy, int mm, int dd, int hh, int mi);
    // The component's audio data (live or internal copy).
    ComponentAudioData* getInternalAudioData(QZ::VANE::AUDIO::RackBlocker& blocker);
    // A new component's start: the first preset of its type, when it has any.
    virtual void loadFirstLocalPreset();
    void clearAllParameters();

    // The fade length at the database's current sample rate; 0 without one.
    uint32_t getFadeLength() const;

protected:
    // Switches the data's on flag directly (units without "On/Off").
    void switchAudioData(bool on);
    // Clears the fade counter when the component is not plugged in.
    void clearFadeWhenPluggedOut();

private:
    // The modulation matrix of the database; null while it is not there.
    ModulationLink* getModulationLink() const;

    Component* m_pComponent;
    ParameterMap m_aParametersByName;
    ParameterMap m_aParametersByID;
    std::vector<Modulator*> m_aModulators;
    bool m_bInitialized;
    std::atomic<bool> m_bShown{true};
};

template <typename T>
Parameter<T>* ComponentAudio::registerParameter(ValueAdaptor<T>* adaptor, const char* name,
                                                const char* id, ValueToTextFunction toText,
                                                bool saved, bool ownsAdaptor)
{
    QZ_GP_ASSERT(findParameterByName(name) == nullptr && findParameterByID(id) == nullptr,
                 "A parameter name or ID is registered twice");
    auto* parameter = new Parameter<T>(name, id, m_pComponent);
    announceDatabase(parameter);
    parameter->setAdaptor(adaptor);
    parameter->setFlag(ParameterBase::kOwnsAdaptor, ownsAdaptor);
    parameter->setFlag(ParameterBase::kSaved, saved);
    parameter->setValueToText(toText);
    m_aParametersByName[name] = parameter;
    m_aParametersByID[id] = parameter;
    return parameter;
}

} // namespace QZ::VANE::COMP
