// A row of the preset and bank selector lists (form 248): the selector's
// name, the learned control and, for the preset n and bank n kinds, the
// number it selects.
#pragma once

#include "src/gui/Assignment/EditorElement_GUI.h"

namespace QZ::VANE::GUI {

class PresetElement : public EditorElement {
public:
    enum eRowControl : uint32_t { eNumberFrame = 1, eNumber = 2 };

    static const char* getName() { return "PresetElement"; }
    static QZ::XGL::Form* create() { return new PresetElement(); }

    bool init() override;
    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;
    void setupElement() override;
};

} // namespace QZ::VANE::GUI
