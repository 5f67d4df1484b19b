// The host interface specialised for the plug-in host: audio blocks built
// from the host's stem formats, each block's events from the host's
// transport, tempo and buffered MIDI, automation values posted from the
// host's control callbacks, and the host's session files and log (what the
// host library found of the host's session folder and log for this
// instance).
#pragma once

#include "ab/src/InterfaceBase_AB.h"
#include "ab/src/SessionFiles_AB.h"

#include <memory>
#include <string>

namespace QZ::HOSTLIB {
class MidiNode;
}

namespace QZ::RTAS {
class NativeProcess;
}

namespace QZ::AB {

class SyncedClock;

class InterfaceRTAS : public InterfaceBase, public SessionFiles {
public:
    InterfaceRTAS(uint32_t numInputChannels, uint32_t numOutputChannels);
    ~InterfaceRTAS() override;

    void sendMidiEvent(MidiEvent*) override {}
    void onProgramChange() override {}
    void onProgramNameChange(int32_t) override {}
    void onPresetDataChange() override {}
    void onParameterInfoChange(int32_t, eParameterInfoChange) override {}
    void onLatencyChanged() override {}
    void setupInputAudioBlocks(AudioBlockArray& array) override;
    void setupOutputAudioBlocks(AudioBlockArray& array) override;
    void getInterfaceTimeInfo(TimeInfo& info) override;
    void prepareProcessAudio(uint32_t frames) override;

    // Host control callbacks: a value for the audio thread's next block.
    void addAutomationEvent(uint32_t index, float value);

    int32_t getNumMidiNodes() const { return 1; }
    std::string getMidiNodeName(int32_t index) const;
    uint32_t getThroughputLatency() const { return 0; }

    // ---- the host's session files and log (none without a native process)
    bool hasSessionFolder() const override;
    std::string makePath(const std::string& name) override;
    bool inHostSave() const override;
    bool inHostRestore() const override;
    std::string abstractPath(const std::string& absolute) override;
    std::string absolutePath(const std::string& abstract) override;
    bool logToHost(eLogType type, const std::string& line) override;

    // Another process's records count on their own: the block and the clock
    // take the next one whatever its serial.
    void setNativeProcess(QZ::RTAS::NativeProcess* process)
    {
        m_pNativeProcess = process;
        m_uBlockSerial = 0;
        m_uClockSerial = 0;
    }
    QZ::RTAS::NativeProcess* getNativeProcess() const { return m_pNativeProcess; }

    // Stem format → channel layout code and channel count; false for a
    // format the table does not know.
    static bool layoutOfStem(int32_t stem, uint32_t& layout, uint32_t& channels);
    // Channel count → layout code, for stem formats the table does not know.
    static uint32_t layoutOfCount(uint32_t channels);

private:
    // The node's packets as the block's MIDI events (system messages stay
    // with the host).
    void takeHostMidi(const HOSTLIB::MidiNode& node);

    QZ::RTAS::NativeProcess* m_pNativeProcess = nullptr;
    std::unique_ptr<SyncedClock> m_pSyncedClock;
    // The serials of the records the block and the clock last took (0: none
    // counted).
    uint64_t m_uBlockSerial = 0;
    uint64_t m_uClockSerial = 0;
};

} // namespace QZ::AB
