// The host-neutral face of the sound-producing object: life cycle, render,
// configuration notifications, buses, programs and banks, automatable
// parameters with their descriptions, conversions and texts, MIDI mappings
// and the state chunk. Every operation but four has a default.
#pragma once

#include "ab/src/AudioBlockArray_AB.h"
#include "ab/src/InstrumentTypes_AB.h"

#include <cstdint>
#include <string>

namespace QZ::GP {
class MemoryStream;
}

namespace QZ::AB {

class InterfaceBase;

class IInstrument {
public:
    IInstrument(InterfaceBase* interface, uint32_t numParameters);
    IInstrument(const IInstrument&) = delete;
    IInstrument& operator=(const IInstrument&) = delete;
    // Deletes the blocks of both arrays (outputs first).
    virtual ~IInstrument();

    virtual bool init() { return true; }
    virtual void deInit() {}
    virtual void onEditorOpen() {}
    virtual void onEditorClose() {}
    // Renders one block from the input array into the output array.
    virtual void processAudio() = 0;
    virtual void onIOConfigChanged() = 0;
    virtual void onIOStateChanged() = 0;
    virtual void onSampleRateChanged(uint32_t rate) = 0;
    // Any thread (the audio thread too): the host switched between real-time
    // and offline (faster than real time) processing.
    virtual void onProcessModeChanged(eProcessMode) {}
    // Off the audio thread, no render in progress: the host (re)activated the
    // instance. What the instrument heard before must not sound after it.
    virtual void onActivate() {}
    virtual bool doesSupportSampleRate(uint32_t) { return true; }
    virtual bool onCPUOverload() { return true; }
    virtual uint32_t getLatency() { return 0; }
    virtual bool getInputBusProperties(uint32_t bus, BusProperties& properties);
    virtual bool getOutputBusProperties(uint32_t bus, BusProperties& properties);
    virtual uint32_t getProgram() { return 0; }
    virtual void setProgram(uint32_t, eThread) {}
    virtual void getProgramName(int32_t program, std::string& name);
    virtual void setProgramName(int32_t, const char*) {}
    virtual uint32_t getBank() { return 0; }
    virtual void setBank(uint32_t, eThread) {}
    virtual void getBankName(int32_t bank, std::string& name);
    virtual void setBankName(int32_t, const char*) {}
    virtual void getParameterName(uint32_t index, int32_t maxLength, std::string& name);
    virtual void getParameterInfo(uint32_t index, ParameterInfo& info);
    virtual float getParameterValue(uint32_t) { return 0.0f; }
    virtual void setParameterValue(uint32_t, float, eThread) {}
    virtual bool getParameterAsString(uint32_t index, float scaledValue, std::string& text);
    virtual bool getParameterAsString(uint32_t index, std::string& text);
    virtual bool setParameterFromString(uint32_t index, const std::string& text, eThread thread);
    virtual float convertParameterScaledToUnscaled(uint32_t index, float scaledValue);
    virtual float convertParameterUnscaledToScaled(uint32_t index, float unscaledValue);
    virtual float getParameterFromMidi(uint32_t, signed char) { return 0.0f; }
    virtual signed char getParameterForMidi(uint32_t, float) { return 0; }
    virtual bool getNoteName(uint32_t, uint32_t, std::string&) { return false; }
    virtual bool getCCName(uint32_t, std::string&) { return false; }
    virtual uint32_t getChunkSize() { return 0; }
    virtual bool getChunk(QZ::GP::MemoryStream&, bool) { return false; }
    virtual bool setChunk(QZ::GP::MemoryStream&, bool) { return false; }

    // The user's automation gestures, forwarded to the interface.
    void touchAutomationParameter(uint32_t index, eThread thread);
    void changeAutomationParameter(uint32_t index, float scaledValue, eThread thread);
    void releaseAutomationParameter(uint32_t index, eThread thread);

    InterfaceBase* getInterface() const { return m_pInterface; }
    uint32_t getNumParameters() const { return m_uNumParameters; }
    AudioBlockArray& getInputArray() { return m_inputs; }
    AudioBlockArray& getOutputArray() { return m_outputs; }

protected:
    InterfaceBase* m_pInterface;
    uint32_t m_uNumParameters;
    AudioBlockArray m_inputs;
    AudioBlockArray m_outputs;
};

} // namespace QZ::AB
