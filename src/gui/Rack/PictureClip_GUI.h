// Narrows a picture's clipping to a rectangle (within the clipping it had)
// for a scope; the picture's clipping and origin are restored at its end.
#pragma once

#include "gp/src/Common/Rect_GP.h"
#include "uia/src/Services/Picture_UIA.h"

namespace QZ::VANE::GUI {

class PictureClip {
public:
    PictureClip(UIA::Picture& picture, const GP::Rect& rect)
        : m_rPicture(picture), m_bWasClipping(picture.isClipping()), m_oldClip(picture.getClipRect()),
          m_oldOrigin(picture.getOrigin())
    {
        picture.setClipRect(m_bWasClipping ? rect.intersection(m_oldClip) : rect);
    }
    ~PictureClip()
    {
        m_rPicture.setOrigin(m_oldOrigin);
        if (m_bWasClipping)
            m_rPicture.setClipRect(m_oldClip);
        else
            m_rPicture.resetClipRect();
    }
    PictureClip(const PictureClip&) = delete;
    PictureClip& operator=(const PictureClip&) = delete;

private:
    UIA::Picture& m_rPicture;
    bool m_bWasClipping;
    GP::Rect m_oldClip;
    GP::Point m_oldOrigin;
};

} // namespace QZ::VANE::GUI
