// One plug-in instance as the host library makes it: the start-up, then a
// process of the given type at 48 kHz, rendered block by block.
#pragma once

#include "rtas/NativeRtasProcess_RTAS.h"
#include "rtas/Synth_RTAS.h"
#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"
#include "src/Products/Korvane/Startup_APP.h"

#include <memory>
#include <vector>

namespace rtas_test {

inline const QZ::HOSTLIB::EffectType kStereo{0x717A5353, 1, 1, "urn:quazar:korvane2:qzSS"};

struct HostInstance {
    explicit HostInstance(const QZ::HOSTLIB::EffectType& type = kStereo)
    {
        started = __qz_rtas_startup();
        process.reset(static_cast<QZ::RTAS::NativeRtasProcess*>(QZ::RTAS::NewQZASPProcess()));
        process->m_pMidiNode = &midi;
        process->m_pTransport = &transport;
        initialised = started && process->effectInit(type, 48000.0);
    }
    ~HostInstance()
    {
        process.reset();
        if (started)
            __qz_rtas_shutdown();
    }
    HostInstance(const HostInstance&) = delete;
    HostInstance& operator=(const HostInstance&) = delete;

    // The instance's audio class (null when it did not start).
    QZ::VANE::AUDIO::KorvaneAudioClassBase* audioClass() const
    {
        return process && process->getSynth() != nullptr
                   ? dynamic_cast<QZ::VANE::AUDIO::KorvaneAudioClassBase*>(process->getSynth()->getInstrument())
                   : nullptr;
    }
    // One block of the given input channels.
    std::vector<std::vector<float>> render(const std::vector<std::vector<float>>& in, uint32_t frames)
    {
        std::vector<std::vector<float>> out(2, std::vector<float>(frames, 0.0f));
        std::vector<float*> inputs;
        for (const auto& c : in)
            inputs.push_back(const_cast<float*>(c.data()));
        float* outputs[2] = {out[0].data(), out[1].data()};
        process->renderAudio(inputs.data(), outputs, int32_t(frames));
        return out;
    }

    bool started = false;
    bool initialised = false;
    QZ::HOSTLIB::MidiNode midi;
    QZ::HOSTLIB::HostTransport transport;
    std::unique_ptr<QZ::RTAS::NativeRtasProcess> process;
};

} // namespace rtas_test
