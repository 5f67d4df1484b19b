// The splash with the standard numbers of the skin: picture and font lists
// 10000, form 10001, progress text 3, progress bar 4, version text 2.
#pragma once

#include "xgl/src/Windows/SplashDialog2_XGL.h"

namespace QZ::XGL {

class StandardSplashDialog2 : public SplashDialog2 {
public:
    uint32_t getSplashPictureManagerID() const override { return 10000; }
    uint32_t getSplashFontManagerID() const override { return 10000; }
    uint32_t getSplashMainFormID() const override { return 10001; }
    uint32_t getSplashProgressTextControlID() const override { return 3; }
    uint32_t getSplashProgressValueControlID() const override { return 4; }
    uint32_t getSplashVersionTextControlID() const override { return 2; }
};

} // namespace QZ::XGL
