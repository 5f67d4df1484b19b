// The "Param EQ"'s response curve with a handle for each band (toolkit class
// "ParamEQ"). The hint base sees each event first: its value hint captures
// the mouse on any press, so a press beside the handles followed by a move
// onto one highlights it and the next move drags it.
#pragma once

#include "src/gui/EQ/EQHandleControl_COMP.h"

namespace QZ::VANE::COMP {

class EQ_ParamAU;

class EQ_ParamControl : public EQHandleControl {
public:
    EQ_ParamControl();

    static const char* getClassID() { return "ParamEQ"; }
    static QZ::XGL::Control* createControl() { return new EQ_ParamControl; }
    static void doRegister();

    // Called by the panel once the control is on its form; host is the
    // editor's host interface on panels that take part in host automation.
    void setComponent(EQ_ParamAU* unit, QZ::RTAS::Synth* host);

protected:
    bool hasAudioUnit() const override { return m_pUnit != nullptr; }
    bool isCurveDirty() override;
    void readCurve(unsigned* values, unsigned width, unsigned height) override;

private:
    EQ_ParamAU* m_pUnit = nullptr;
};

} // namespace QZ::VANE::COMP
