// The drag data of every component drag in the editor: a rack component
// being moved, or a component type dragged out of the component box. Each
// UI database holds one, shared by the drags of its instance; it rests at
// (null, -1) between drags.
#pragma once

#include "uia/src/Events/DragDropData_UIA.h"

#include <cstdint>

namespace QZ::VANE::COMP {
class Component;
}

namespace QZ::VANE::GUI {

class DragDropComponent : public QZ::UIA::DragDropData {
public:
    ~DragDropComponent() override = default;

    // Back to the resting value: nothing dragged.
    void reset()
    {
        m_pComponent = nullptr;
        m_iComponentID = -1;
    }
    bool isEmpty() const { return m_pComponent == nullptr && m_iComponentID < 0; }

    // The rack component being moved; null when a new component is dragged.
    COMP::Component* m_pComponent = nullptr;
    // The component table ID of the type dragged out of the component box;
    // -1 when none.
    int32_t m_iComponentID = -1;
};

} // namespace QZ::VANE::GUI
