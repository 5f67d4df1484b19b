// One picture of the picture manager: the picture's properties as the "PM  "
// list gives them, the decoded picture while it is used, and whether the
// alpha flag is still to be taken from the image (an entry no list named).
#pragma once

#include "uia/src/Services/CGPicture_UIA.h"
#include "uia/src/Services/PictureProperties_UIA.h"
#include "xgl/src/Resources/ResourceManagerBase_XGL.h"

namespace QZ::XGL::DETAIL {

class PictureEntry : public ResourceEntry<UIA::CGPicture>, public UIA::PictureProperties {
public:
    // Stores the picture and gives it every property of the entry.
    void setResource(UIA::CGPicture* picture) override;
    // The properties record; settings read from a list are kept as they are.
    bool read(GP::Stream& stream) override;
    bool write(GP::Stream& stream) const override;

    // Each stores the value and passes it on to a loaded picture.
    void setAlphaChannel(bool on) override;
    void setVertResizable(bool on) override;
    void setHorzResizable(bool on) override;
    void setHorizontalAnimation(bool on) override;
    void setAnimationOrientation(eOrientation orientation) override;
    void setFixedTop(int32_t pixels) override;
    void setFixedBottom(int32_t pixels) override;
    void setFixedLeft(int32_t pixels) override;
    void setFixedRight(int32_t pixels) override;
    void setNumAnimations(uint32_t count) override;

    bool getDetectAlpha() const { return m_bDetectAlpha; }
    void setDetectAlpha(bool on) { m_bDetectAlpha = on; }

private:
    bool m_bDetectAlpha = true;
};

} // namespace QZ::XGL::DETAIL
