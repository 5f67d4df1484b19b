// Test support for learned controller assignments: a product rack with one
// gain stage, a remote control database (with its abstract event layer)
// wired to that rack's Database, and makers of the controller events that
// drive it.
#pragma once

#include "ProductRack.h"

#include "src/database/ABMidiEvent_AUDIO.h"
#include "src/database/KeyboardEvent_AUDIO.h"
#include "src/database/RemoteControlDatabase_DB.h"
#include "src/database/ZOVuruziEvent_AUDIO.h"

#include <memory>

namespace korvane_test {

using DB::AbstractFingerprint;
using DB::RealFingerprint;

// A MIDI message from the host: status byte, two data bytes.
inline QZ::VANE::AUDIO::ABMidiEvent midiEvent(uint8_t status, uint8_t data1, uint8_t data2)
{
    QZ::AB::Event host(QZ::AB::eEventMidi);
    host.data[0] = status;
    host.data[1] = data1;
    host.data[2] = data2;
    QZ::VANE::AUDIO::ABMidiEvent event;
    event.setEvent(host);
    return event;
}

// Controller cc on MIDI channel 1.
inline QZ::VANE::AUDIO::ABMidiEvent controlChange(uint8_t cc, uint8_t value)
{
    return midiEvent(0xB0, cc, value);
}

inline QZ::VANE::AUDIO::ZOVuruziEvent footSwitch(int number, float value)
{
    QZ::VANE::AUDIO::ZOVuruziEvent event;
    event.setupEvent(number, value);
    return event;
}

inline QZ::VANE::AUDIO::KeyboardEvent keyEvent(char key, bool down)
{
    QZ::VANE::AUDIO::KeyboardEvent event;
    event.setupEvent(key, down);
    return event;
}

// Fingerprints of the controls the tests use.
inline const RealFingerprint kCC7{0x00070201u};
inline const RealFingerprint kSwitch1{0x00000016u};
inline const AbstractFingerprint kController1{0x00000117u};
inline const AbstractFingerprint kController2{0x00010117u};

class RemoteRig {
public:
    // types: the registry's types (the product's stand-ins by default).
    RemoteRig() : m_pRemote(std::make_unique<DB::RemoteControlDatabase>())
    {
        m_aDatabase.announceDatabase(*m_pRemote);
        m_pStage = m_aDatabase.addGainStage();
    }

    DB::RemoteControlDatabase& remote() { return *m_pRemote; }
    DB::AELayer& layer() { return m_pRemote->getAELayer(); }
    FixedRackDatabase& database() { return m_aDatabase; }
    GainStageAU& stageAudio() { return *static_cast<GainStageAU*>(m_pStage->getAudio()); }
    Parameter<float>& gain() { return *stageAudio().m_pGain; }
    Parameter<bool>& invert() { return *stageAudio().m_pInvert; }
    // The tuner's saved gain: a parameter of a fixed component.
    Parameter<float>& tunerGain() { return *static_cast<TunerStandIn*>(m_aDatabase.rack().getTuner())->gain(); }

    // A pedal driven by the real control.
    AbstractFingerprint pedalFor(RealFingerprint real)
    {
        const AbstractFingerprint pedal = layer().addPedal();
        layer().addRealAbstraction(real, pedal);
        return pedal;
    }
    // The modulators the matrix has registered.
    const std::vector<Modulator*>& registeredModulators() { return m_aDatabase.control().m_aModulation.m_aModulators; }

private:
    FixedRackDatabase m_aDatabase;
    std::unique_ptr<DB::RemoteControlDatabase> m_pRemote;
    GainStageComponent* m_pStage = nullptr;
};

} // namespace korvane_test
