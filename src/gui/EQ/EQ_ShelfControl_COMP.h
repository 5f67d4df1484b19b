// The "Shelf EQ"'s response curve with a handle for the low and the high shelf
// (toolkit class "ShelfEQ"). The curve looks at each event before the hint
// base does.
#pragma once

#include "src/gui/EQ/EQHandleControl_COMP.h"

namespace QZ::VANE::COMP {

class EQ_ShelfAU;

class EQ_ShelfControl : public EQHandleControl {
public:
    EQ_ShelfControl();

    static const char* getClassID() { return "ShelfEQ"; }
    static QZ::XGL::Control* createControl() { return new EQ_ShelfControl; }
    static void doRegister();

    // Called by the panel once the control is on its form; host is the
    // editor's host interface on panels that take part in host automation.
    void setComponent(EQ_ShelfAU* unit, QZ::RTAS::Synth* host);

protected:
    bool hasAudioUnit() const override { return m_pUnit != nullptr; }
    bool isCurveDirty() override;
    void readCurve(unsigned* values, unsigned width, unsigned height) override;

private:
    EQ_ShelfAU* m_pUnit = nullptr;
};

} // namespace QZ::VANE::COMP
