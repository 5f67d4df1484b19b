// Test support for the audio class: the product's instrument in a small
// host, with the stand-in Database of
// ProductRack.h, a recording bank manager, and a component that traces the
// stretches the rack runs and the MIDI it receives.
#pragma once

#include "ProductRack.h"

#include "ab/src/InterfaceBase_AB.h"
#include "src/components/Framework/NotificationQueue_COMP.h"
#include "src/Products/Korvane/AudioThreadFPMode_AUDIO.h"
#include "src/Products/Korvane/KorvaneAudioClassKV_AUDIO.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include <xmmintrin.h>

namespace korvane_test {

// ---- A component that traces what the rack makes it do: "audio <offset>
// <frames> <skipped>" for every piece it processes (passing the signal
// through) and "midi <kind>" for every MIDI message.

struct TraceAudioData : ComponentAudioDataBase<2, 2> {
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
};

class TraceAU : public AudioComponentAU<TraceAU, TraceAudioData> {
public:
    static inline CallLog* s_pTrace = nullptr;
    static inline int s_iThrowAtOffset = -1; // a piece that starts here throws
    static inline uint32_t s_uSeenMXCSR = 0;  // the mode of the last piece
    // Set: every piece notifies this counter (through the notification
    // queue's one entry) and records the queue its thread defers to.
    static inline std::atomic<int>* s_pNotices = nullptr;
    static inline std::vector<QZ::VANE::COMP::NotificationQueue*> s_aDeferringQueues;

    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames)
    {
        auto* d = static_cast<TraceAudioData*>(data);
        s_uSeenMXCSR = _mm_getcsr();
        if (s_pTrace != nullptr)
            s_pTrace->add("audio " + std::to_string(system->m_iOffset) + " " + std::to_string(frames) + " " +
                          std::to_string(system->m_iSkipped));
        if (s_pNotices != nullptr) {
            s_aDeferringQueues.push_back(QZ::VANE::COMP::NotificationQueue::getDeferring());
            QZ::VANE::COMP::NotificationQueue::runOrDefer(
                [](void* target, int32_t) { static_cast<std::atomic<int>*>(target)->fetch_add(1); }, s_pNotices);
        }
        if (system->m_iOffset == s_iThrowAtOffset)
            throw std::runtime_error("component failed");
        for (int c = 0; c < 2; ++c)
            std::copy_n(d->m_pInputs[c], frames, d->m_pOutputs[c]);
        return frames;
    }
    void doMidi(ComponentAudioData*, MidiEvent* event) override
    {
        if (s_pTrace != nullptr)
            s_pTrace->add("midi " + std::to_string(event->getEventType()));
    }
};

class TraceComponent : public Component {
public:
    static constexpr unsigned long kTableID = 78000;
    unsigned long getComponentsTableID() const override { return kTableID; }
    bool wantsMIDI() const override { return true; }
    ComponentAudio* createAudio() override { return new TraceAU(); }
};

// Reduces a trace to what the audio class decided: controller events ("event
// <type>"), MIDI that reached the rack, and the rack's stretches ("rack
// <from>-<to> skipped <n>", consecutive pieces joined).
inline std::vector<std::string> walkOf(const std::vector<std::string>& trace)
{
    std::vector<std::string> walk;
    int from = -1;
    int to = -1;
    int skipped = 0;
    auto close = [&] {
        if (from >= 0)
            walk.push_back("rack " + std::to_string(from) + "-" + std::to_string(to) + " skipped " +
                           std::to_string(skipped));
        from = -1;
    };
    for (const std::string& line : trace) {
        int offset = 0;
        int frames = 0;
        int skip = 0;
        if (std::sscanf(line.c_str(), "audio %d %d %d", &offset, &frames, &skip) == 3) {
            if (from < 0 || offset != to) {
                close();
                from = offset;
                skipped = skip;
            }
            to = offset + frames;
        } else if (line.rfind("event ", 0) == 0 || line.rfind("midi ", 0) == 0) {
            close();
            walk.push_back(line);
        }
    }
    close();
    return walk;
}

// ---- The preset manager as the audio class sees it: one bank of slots,
// queued program changes, and a section of the state that holds the
// selection.

class FakeBank : public QZ::PM::MGR::PresetCollection {
public:
    explicit FakeBank(int slots) : m_aNames(slots) {}
    int getSelectedPresetNumber() const override { return m_iSelected; }
    int getNumPresets() const override { return static_cast<int>(m_aNames.size()); }
    bool isPresetEmpty(int index) const override { return m_aNames[index].empty(); }
    std::string getPresetName(int index, bool) const override { return m_aNames[index]; }
    void setPresetName(int index, const char* name, bool mark) override { m_aNames[index] = name + std::string(mark ? "*" : ""); }
    void selectPreset(int index, bool load) override
    {
        m_iSelected = index;
        m_aSelections.emplace_back(index, load);
    }
    void overwriteWithEditBuffer(int slot, bool) override { m_aNames[slot] = "stored"; }

    std::vector<std::string> m_aNames;
    int m_iSelected = -1;
    std::vector<std::pair<int, bool>> m_aSelections;
};

class FakeBankManager : public QZ::PM::MGR::BankManager {
public:
    void setSynth(QZ::PM::MGR::Synth*) override {}
    void resetSynth() override {}
    void setUndoBuffer(QZ::PM::UndoBuffer* buffer) override { m_pUndo = buffer; }
    QZ::PM::UndoBuffer* getUndoBuffer() const override { return m_pUndo; }
    void setFileTypeHandle(QZ::GP::FileTypeHandle, QZ::GP::FileTypeHandle) override {}
    void addCategoryItem(int list, const std::string& item) override { m_aCategories[list].push_back(item); }
    void setLoadFirstPresetOnStartUp(bool) override {}
    void loadDefaultDirectory() override {}
    void setDirectLoadMode(bool) override {}
    void deInit() override {}
    QZ::PM::MGR::PresetCollection* getSelectedBank() const override
    {
        return m_iSelectedBank >= 0 ? const_cast<FakeBank*>(&m_aBank) : nullptr;
    }
    int getSelectedBankNumber() const override { return m_iSelectedBank; }
    int getNumBanks() const override { return 10; }
    void queueAsyncProgramChange(int bank, int preset) override { m_aQueued.emplace_back(bank, preset); }
    // The selection: bank place and preset.
    void getChunk(QZ::GP::Stream& stream) override
    {
        stream.writeS32(m_iSelectedBank);
        stream.writeS32(m_aBank.m_iSelected);
    }
    void setChunk(QZ::GP::Stream& stream) override
    {
        m_iSelectedBank = stream.readS32();
        m_aBank.m_iSelected = stream.readS32();
    }

    QZ::PM::UndoBuffer* m_pUndo = nullptr;
    std::vector<std::string> m_aCategories[3];
    FakeBank m_aBank{128};
    int m_iSelectedBank = -1;
    std::vector<std::pair<int, int>> m_aQueued;
};

// ---- A host adaptor: no clock, host MIDI at the positions a test gives,
// the render entry of the host interface.
class TestHost : public QZ::AB::InterfaceBase {
public:
    TestHost(uint32_t inputs, uint32_t outputs) : InterfaceBase(inputs, outputs) {}
    ~TestHost() override { deInit(); }

    void sendMidiEvent(QZ::AB::MidiEvent*) override {}
    void touchAutomationParameter(uint32_t, QZ::AB::eThread) override {}
    void changeAutomationParameter(uint32_t, float, QZ::AB::eThread) override {}
    void releaseAutomationParameter(uint32_t, QZ::AB::eThread) override {}
    void onProgramChange() override {}
    void onProgramNameChange(int32_t program) override { programNameChanges.push_back(program); }
    void onPresetDataChange() override {}
    void onParameterInfoChange(int32_t, QZ::AB::eParameterInfoChange) override {}
    void onLatencyChanged() override {}
    void getInterfaceTimeInfo(QZ::AB::TimeInfo& info) override { info = QZ::AB::TimeInfo(); }
    void prepareProcessAudio(uint32_t frames) override
    {
        for (const QZ::AB::Event& e : hostMidi)
            getEventBuffer().insertMidiEvent(e.position, e.data);
        hostMidi.clear();
        InterfaceBase::prepareProcessAudio(frames);
    }
    // The host's MIDI of the next block.
    std::vector<QZ::AB::Event> hostMidi;
    // What the instance told the host.
    std::vector<int32_t> programNameChanges;
};

// ---- The product's audio class over the stand-in Database.
class TestAudioClass : public QZ::VANE::AUDIO::KorvaneAudioClassKV {
public:
    using KorvaneAudioClassKV::KorvaneAudioClassKV;
    TestDatabase& database() { return *static_cast<TestDatabase*>(m_pDatabase); }
    FakeBankManager& banks() { return *static_cast<FakeBankManager*>(getBankManager()); }

protected:
    DB::Database* newDatabase() override { return new TestDatabase(productTypes(), false); }
    QZ::PM::MGR::BankManager* createBankManager() override { return new FakeBankManager(); }
};

// One plug-in instance in a host: 2 inputs, 2 outputs, host MIDI and
// automation (no clock events), the overload guard off unless a test wants
// it.
class AudioClassHost {
public:
    explicit AudioClassHost(uint32_t outputs = 2, uint32_t rate = 44100) : m_aInterface(2, outputs)
    {
        m_pClass = new TestAudioClass(&m_aInterface);
        m_aInterface.attachInstrument(m_pClass);
        m_aInterface.setEventFilter(QZ::AB::InterfaceBase::eFilterHostMidi |
                                    QZ::AB::InterfaceBase::eFilterAutomation);
        m_aInterface.init();
        m_aInterface.notifySampleRateChange(rate);
        m_pClass->setOverloadGuardEnabled(false);
        m_pClass->database().log().take();
    }

    ~AudioClassHost()
    {
        TraceAU::s_pTrace = nullptr;
        TraceAU::s_iThrowAtOffset = -1;
        TraceAU::s_pNotices = nullptr;
        TraceAU::s_aDeferringQueues.clear();
    }

    TestAudioClass& audioClass() { return *m_pClass; }
    TestDatabase& database() { return m_pClass->database(); }
    DB::Rack& rack() { return *database().getSoundDatabase()->getRack(); }
    TestHost& interface() { return m_aInterface; }

    // A rack edit while the host holds the instance muted, so that the
    // compile hands the new lists over at once.
    template <typename Edit>
    void edit(Edit edit)
    {
        m_aInterface.doMute(true);
        edit();
        m_aInterface.doMute(false);
    }
    // Puts a trace component into the rack; its trace is the Database's
    // call log.
    TraceComponent* addTrace()
    {
        auto* trace = new TraceComponent();
        edit([&] { insertIntoRack(database(), trace); });
        TraceAU::s_pTrace = &database().log();
        return trace;
    }

    // Renders one host block of frames frames with a constant input; the
    // outputs start as garbage, so a channel nothing wrote shows.
    void render(uint32_t frames, float input = 0.5f)
    {
        m_uFrames = frames;
        m_aIn.assign(2 * frames, input);
        m_aOut.assign(m_aInterface.getNumOutputChannels() * frames, 7.0f);
        float* in[2] = {m_aIn.data(), m_aIn.data() + frames};
        std::vector<float*> out;
        for (uint32_t c = 0; c < m_aInterface.getNumOutputChannels(); ++c)
            out.push_back(m_aOut.data() + c * frames);
        m_aInterface.renderHostBlock(in, out.data(), frames);
    }
    // The last block's output channel c.
    std::vector<float> out(uint32_t c) const
    {
        return std::vector<float>(m_aOut.begin() + c * m_uFrames, m_aOut.begin() + (c + 1) * m_uFrames);
    }

private:
    TestHost m_aInterface;
    TestAudioClass* m_pClass = nullptr; // owned by the interface
    std::vector<float> m_aIn;
    std::vector<float> m_aOut;
    uint32_t m_uFrames = 0;
};

} // namespace korvane_test
