// The rack's input trigger as the modifiers read it: the first modulator of
// the amp analyser ("Input Trigger", 1 while a note sounds), reached through
// the audio data's database. It reads 0 without a database, rack or analyser
// and while the analyser is switched off.
#pragma once

namespace QZ::VANE::COMP {

class Component;
class ComponentAudioData;

class InputTrigger {
public:
    // The rack's amp analyser, or null.
    static Component* findAnalyser(const ComponentAudioData& data);
    static float read(const ComponentAudioData& data);
    // The automatic triggers fire above 0.5.
    static bool isOpen(const ComponentAudioData& data) { return read(data) > 0.5f; }
};

} // namespace QZ::VANE::COMP
