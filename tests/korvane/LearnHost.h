// Test support for learning controllers through the audio path: the
// product's audio class over a real Database (the product's registry,
// real-time control and user-interface database) in a small host, with host
// MIDI given per block and controller events posted through the audio
// class's queue. Audio runs from init on, so rack edits hand their lists to
// whichever thread renders.
#pragma once

#include "AudioClassHost.h"

#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/RemoteControlDatabase_DB.h"

#include <vector>

namespace korvane_test {

class LearnAudioClass : public QZ::VANE::AUDIO::KorvaneAudioClassKV {
public:
    using KorvaneAudioClassKV::KorvaneAudioClassKV;
    DB::Database& database() { return *m_pDatabase; }

protected:
    QZ::PM::MGR::BankManager* createBankManager() override { return new FakeBankManager(); }
};

class LearnHost {
public:
    static constexpr uint32_t kFrames = 128;

    LearnHost() : m_aInterface(2, 2), m_aIn(2 * kFrames, 0.25f), m_aOut(2 * kFrames)
    {
        m_pClass = new LearnAudioClass(&m_aInterface);
        m_aInterface.attachInstrument(m_pClass);
        m_aInterface.setEventFilter(QZ::AB::InterfaceBase::eFilterHostMidi |
                                    QZ::AB::InterfaceBase::eFilterAutomation);
        m_aInterface.init();
        m_aInterface.notifySampleRateChange(44100);
        m_pClass->setOverloadGuardEnabled(false);
        // The test is the instance's main thread: it takes up learns itself
        // (serviceMainThread), as an editor's idle does. The service thread
        // would otherwise take them up meanwhile, and the test's own call,
        // which only tries the take-up lock, could return before the
        // service thread made the assignment it then reads.
        m_pClass->setIdleFromEditor(true);
        // Past the first fade-in and whatever a first block sets up.
        for (int block = 0; block < 8; ++block)
            render();
    }

    LearnAudioClass& audioClass() { return *m_pClass; }
    DB::Database& database() { return m_pClass->database(); }
    DB::Rack& rack() { return *database().getSoundDatabase()->getRack(); }
    DB::RealTimeControlDB& control() { return *database().getRealTimeControlDB(); }
    DB::RemoteControlDatabase& remote() { return control().getRemoteControlDB(); }
    // Audio Out's master volume: a parameter of a fixed component.
    ParameterBase& masterVolume() { return *rack().getAudioOut()->getAudio()->findParameterByID("MV"); }

    // The host's MIDI for the next block, at its first frame.
    void sendMidi(uint8_t status, uint8_t data1, uint8_t data2)
    {
        QZ::AB::Event event(QZ::AB::eEventMidi);
        event.position = 0;
        event.data[0] = status;
        event.data[1] = data1;
        event.data[2] = data2;
        m_aInterface.hostMidi.push_back(event);
    }
    // One host block through the render entry (the audio thread's call).
    void render()
    {
        float* in[2] = {m_aIn.data(), m_aIn.data() + kFrames};
        float* out[2] = {m_aOut.data(), m_aOut.data() + kFrames};
        m_aInterface.renderHostBlock(in, out, kFrames);
    }
    std::string undoName()
    {
        QZ::PM::UndoBuffer* undo = database().getUndoBuffer();
        undo->lockCriticalSection();
        const std::string name = undo->canUndo() ? undo->getCurrentUndoName() : std::string();
        undo->unlockCriticalSection();
        return name;
    }

private:
    TestHost m_aInterface;
    LearnAudioClass* m_pClass = nullptr; // owned by the interface
    std::vector<float> m_aIn;
    std::vector<float> m_aOut;
};

} // namespace korvane_test
