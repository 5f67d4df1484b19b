// One inserted plug-in instance on the host side: everything the host asks
// outside the audio block (initialisation, host controls and their values,
// highlight, value texts, the settings chunk, mute and bypass). It holds the
// plug-in interface that the application creates for it.
#pragma once

#include "platform/hostlib/HostLibLV2.h"
#include "rtas/NativeControl_RTAS.h"
#include "rtas/Notifier_RTAS.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QZ::AB {
class IInstrument;
struct TimeInfo;
}

namespace QZ::RTAS {

class Synth;

class NativeProcess : public Notifier, public HOSTLIB::Process {
public:
    // The settings chunk record: a 32-bit size (header and data) at byte 0,
    // a length-prefixed name of at most 31 characters at byte 24, the data
    // from byte 56 on.
    static constexpr uint32_t kChunkHeaderSize = 56;
    static constexpr uint32_t kChunkNameOffset = 24;
    // The application event that creates an instance's interface.
    static constexpr uint32_t kCreateInstanceEvent = 110001;

    // What the product tells of a parameter beyond the instrument
    // interface: its display text at a normalised value, the name of the
    // component it belongs to (false: none), and a way to reach every
    // slot's parameter: withEveryParameter ties a sample component of each
    // type that has no component in the rack to its slots, runs read, and
    // ties the rack's own components again. The bundle registers the
    // product's; without them a value's text is the instrument's value text,
    // no parameter has a component and read sees the rack's parameters only.
    struct ParameterTexts {
        bool (*valueText)(QZ::AB::IInstrument& instrument, uint32_t index, float value, std::string& text) = nullptr;
        bool (*componentName)(QZ::AB::IInstrument& instrument, uint32_t index, std::string& name) = nullptr;
        void (*withEveryParameter)(QZ::AB::IInstrument& instrument, const std::function<void()>& read) = nullptr;
        // Whether the slot's parameter has two states and how it acts on
        // them (asked while every parameter is bound).
        HOSTLIB::ControlDescription::eTwoState (*twoState)(QZ::AB::IInstrument& instrument, uint32_t index) = nullptr;
    };
    static void setParameterTexts(const ParameterTexts& texts);

    NativeProcess();
    ~NativeProcess() override;

    // ---- the library's process
    bool effectInit(const HOSTLIB::EffectType& type, double sampleRate) override;
    int32_t getNumControls() override { return int32_t(m_controls.size()); }
    HOSTLIB::ControlDescription describeControl(int32_t index) override;
    void addStepLabels(std::vector<HOSTLIB::ControlDescription>& controls) override;
    void updateControlValue(int32_t control, int32_t value) override { UpdateControlValue(control, value); }
    void activate() override;
    bool isControlConnected(int32_t index) override;
    double getControlValue(int32_t index) override;
    void setOffline(bool offline) override;
    void setMute(bool on) override { m_bMute = on; }
    void setBypass(bool on) override { m_bBypass = on; }
    int32_t getChunkSize() override;
    bool getChunk(void* record, uint32_t capacity) override;
    bool setChunk(const void* record, uint32_t length) override;

    void onWindowSizeChanged(QZ::GP::Point) override {}

    // ---- host callbacks
    virtual void SetSampleRate(double rate);
    virtual void UpdateControlValue(int32_t control, int32_t value);
    int32_t SetControlValue(int32_t control, int32_t value);
    void TouchControl(int32_t) {}
    void ReleaseControl(int32_t) {}
    void SetControlHighliteInfo(int32_t control, int16_t highlighted, int16_t colour);
    void GetControlHighliteInfo(int32_t control, int16_t* highlighted, int16_t* colour);
    void UpdateHighlight(int32_t control);
    // The host's text for control c at the value; -1 when the instrument
    // failed, else 0.
    int32_t MapControlValToString(int32_t control, int32_t value, char* text, int32_t maxLength);
    // The display text of control c's parameter at the control value; empty
    // without an instrument or when it has none.
    std::string getValueText(int32_t control, int32_t value);
    bool GetMute() const { return m_bMute; }
    bool GetBypass() const { return m_bBypass; }
    uint32_t GetDelaySamplesLong() const;
    void DoIdle();
    void DoFicClientIdle();
    void updateProgram();

    // ---- what the interface reads
    virtual void getTimeInfo(QZ::AB::TimeInfo& info) = 0;
    // Makes the record of the host's transport as it stands now, where it
    // moved since the last one (the record getTimeInfo gives), and returns
    // the count of the different records made: the same count, the same
    // record. 0 where nothing counts them (every record may be new).
    virtual uint64_t refreshTimeInfo() { return 0; }
    int32_t getInputStemFormat() const { return m_type.inputStem; }
    int32_t getOutputStemFormat() const { return m_type.outputStem; }
    int32_t getNumAudioInputs() const { return HOSTLIB::channelsOfStemFormat(m_type.inputStem); }
    int32_t getNumAudioOutputs() const { return HOSTLIB::channelsOfStemFormat(m_type.outputStem); }
    HOSTLIB::MidiNode* getMidiNode() const { return m_pMidiNode; }
    Synth* getSynth() const { return m_pSynth; }
    NativeControl* getControl(int32_t control) const;

protected:
    HOSTLIB::EffectType m_type;
    Synth* m_pSynth = nullptr;
    bool m_bMute = false;
    bool m_bBypass = false;
    // The host renders faster than real time (audio thread only).
    bool m_bOffline = false;

private:
    void addAutomationControls();
    std::string labelAt(int32_t control, double value);
    void addStepLabels(HOSTLIB::ControlDescription& d);
    bool hasParameters() const;
    static int32_t colourCode(int16_t highlighted, int16_t colour);

    std::vector<std::unique_ptr<NativeControl>> m_controls;
};

} // namespace QZ::RTAS
