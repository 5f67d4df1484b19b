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
// Unfaded function: the unit's own buffer routine, which the rack calls in
// place of the buffer function for a slice at full gain while every input the
// unit reads is fed. It returns nothing, so that a unit's routine may end in
// a jump to the unit's own work.
using UnfadedFunction = void (*)(ComponentAudioData* data, AudioSystemData* system, int frames);

class ComponentCallData {
public:
    // Stores the component and the offset of its live data and takes its
    // unit's buffer and controller-rate functions.
    void init(Component* component, int offset);

    Component* getComponent() const { return m_pComponent; }
    BufferFunction getBufferFunction() const { return m_pBufferFunction; }
    ControllerRateFunction getControllerRateFunction() const { return m_pControllerRateFunction; }
    int getOffset() const { return m_iOffset; }
    // Null until takeUnfadedFunction: every slice then goes through the
    // buffer function.
    UnfadedFunction getUnfadedFunction() const { return m_pUnfadedFunction; }
    // Asks the unit whether live, connected as it stands, may run through its
    // unfaded function; the connections change only at a hand-over, so the
    // answer holds while these lists run.
    void takeUnfadedFunction(const ComponentAudioData* live);

private:
    Component* m_pComponent = nullptr;
    BufferFunction m_pBufferFunction = nullptr;
    ControllerRateFunction m_pControllerRateFunction = nullptr;
    UnfadedFunction m_pUnfadedFunction = nullptr;
    int m_iOffset = 0;
};

} // namespace QZ::VANE::COMP
