// The about box with the standard numbers of the skin: form 10000, version
// label 4, processor label 9, close switch 3.
#pragma once

#include "xgl/src/Windows/AboutDialog2_XGL.h"

namespace QZ::XGL {

class StandardAboutDialog2 : public AboutDialog2 {
public:
    uint32_t getMainFormID() const override { return 10000; }
    uint32_t getVersionLabelControlID() const override { return 4; }
    uint32_t getProcessorModeLabelControlID() const override { return 9; }
    uint32_t getCloseSwitchControlID() const override { return 3; }
};

} // namespace QZ::XGL
