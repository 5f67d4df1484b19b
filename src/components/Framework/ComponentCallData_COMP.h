// One entry of the compiled audio rack's call lists, and the function types
// those lists call.
#pragma once

namespace QZ::VANE::COMP {

class Component;
class ComponentAudioData;
struct AudioSystemData;

// Buffer function: processes one slice of at most one control period with the
// wet gains at its first and last frame; the rack ignores the result.
using BufferFunction = int (*)(ComponentAudioData* data, AudioSystemData* system, int frames,
                               float gainStart, float gainEnd);
// Controller-rate function: called once per control period.
using ControllerRateFunction = void (*)(ComponentAudioData* data, AudioSystemData* system);

class ComponentCallData {
public:
    // Stores the component and the offset of its live data and takes its
    // unit's buffer and controller-rate functions.
    void init(Component* component, int offset);

    Component* getComponent() const { return m_pComponent; }
    BufferFunction getBufferFunction() const { return m_pBufferFunction; }
    ControllerRateFunction getControllerRateFunction() const { return m_pControllerRateFunction; }
    int getOffset() const { return m_iOffset; }

private:
    Component* m_pComponent = nullptr;
    BufferFunction m_pBufferFunction = nullptr;
    ControllerRateFunction m_pControllerRateFunction = nullptr;
    int m_iOffset = 0;
};

} // namespace QZ::VANE::COMP
