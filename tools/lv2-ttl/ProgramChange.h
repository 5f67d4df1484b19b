// Carrying out a MIDI program change in a RenderHost the way an offline host
// does: the plug-in loads the preset on a thread of its own after the block
// that carried the change. The host sends the change in one silent block,
// then waits without running the plug-in until its program-state extension
// reports the change carried out: with no block running, the plug-in's own
// thread swaps the loaded rack in by itself, so that rack has played nothing
// when the wait ends, however long the load took. Then a quarter of a second
// runs so that the loaded rack's switch-on fades are over. Shared by the
// Turtle generator (which saves each factory preset's state) and the tests
// that compare a preset's restore with the change.
#pragma once

#include "plugin/KorvaneProgramState.h"
#include "tools/render/RenderHost.h"

#include <lilv/lilv.h>
#include <lv2/state/state.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace korvane_ttl {

inline constexpr uint32_t kPresetBlock = 256;

// Runs silent blocks (their output dropped) for at least frames frames;
// the frames run.
inline uint64_t runSilence(korvane_render::RenderHost& host, uint64_t frames)
{
    std::vector<float> silence(kPresetBlock, 0.0f), scratch(size_t(kPresetBlock) * 2);
    const float* in[2] = {silence.data(), silence.data()};
    float* out[2] = {scratch.data(), scratch.data() + kPresetBlock};
    uint64_t done = 0;
    for (; done < frames; done += kPresetBlock)
        host.run(in, out, kPresetBlock);
    return done;
}

// The settling time after a preset load: the rack's switch-on fades.
inline uint64_t settlingFrames(double rate)
{
    return uint64_t(rate * 0.25);
}

inline const KorvaneProgramStateInterface* programState(const korvane_render::RenderHost& host)
{
    LilvInstance* instance = host.getInstance();
    return instance != nullptr ? static_cast<const KorvaneProgramStateInterface*>(
                                     lilv_instance_get_extension_data(instance, KORVANE_PROGRAM_STATE_URI))
                               : nullptr;
}

// The name of the preset program change program loads; empty for none.
inline std::string presetName(const korvane_render::RenderHost& host, uint32_t program)
{
    const KorvaneProgramStateInterface* programs = programState(host);
    char name[256] = {};
    if (programs == nullptr ||
        programs->getPresetName(lilv_instance_get_handle(host.getInstance()), program, name, sizeof name) == 0)
        return {};
    return name;
}

// Sends program change program, waits until it is carried out (at most
// thirty seconds) and lets the rack settle; framesBefore (when given)
// receives the silent frames run before the loaded rack took over (the one
// block that carried the change). False with a message when the plug-in
// does not report it carried out, or when it loaded no preset.
inline bool carryOutProgramChange(korvane_render::RenderHost& host, uint32_t program, double rate,
                                  std::string& error, uint64_t* framesBefore = nullptr)
{
    uint32_t doneBefore = 0, loadedBefore = 0;
    if (!host.getProgramChanges(doneBefore, loadedBefore))
        return error = "the plug-in does not report its program changes", false;
    host.addMidi(0, {0xC0, uint8_t(program & 0x7F)});
    const uint64_t carried = runSilence(host, kPresetBlock);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    uint32_t done = doneBefore, loaded = loadedBefore;
    for (host.getProgramChanges(done, loaded); done == doneBefore; host.getProgramChanges(done, loaded)) {
        if (std::chrono::steady_clock::now() > deadline)
            return error = "program " + std::to_string(program) + " was not carried out in time", false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (loaded == loadedBefore)
        return error = "program " + std::to_string(program) + " loads no preset", false;
    runSilence(host, settlingFrames(rate));
    if (framesBefore != nullptr)
        *framesBefore = carried;
    return true;
}

// The instance's settings chunk as its state interface saves it; false
// when it saves none.
inline bool stateChunk(const korvane_render::RenderHost& host, std::vector<uint8_t>& chunk)
{
    LilvInstance* instance = host.getInstance();
    const auto* state = instance != nullptr ? static_cast<const LV2_State_Interface*>(
                                                  lilv_instance_get_extension_data(instance, LV2_STATE__interface))
                                            : nullptr;
    const LV2_State_Store_Function keep = [](LV2_State_Handle handle, uint32_t, const void* value, size_t size,
                                             uint32_t, uint32_t) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(handle);
        bytes->assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
        return LV2_STATE_SUCCESS;
    };
    const LV2_Feature* none[] = {nullptr};
    chunk.clear();
    return state != nullptr &&
           state->save(lilv_instance_get_handle(instance), keep, &chunk, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                       none) == LV2_STATE_SUCCESS &&
           !chunk.empty();
}

} // namespace korvane_ttl
