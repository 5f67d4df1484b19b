// Narrows a picture's clip rectangle to a rectangle (within the clip it
// already has) and puts the clip and the origin back when it goes.
#pragma once

#include "gp/src/Common/Rect_GP.h"
#include "uia/src/Services/Picture_UIA.h"

namespace QZ::VANE::GUI {

class ClipScope {
public:
    ClipScope(QZ::UIA::Picture& picture, const QZ::GP::Rect& rect)
        : m_rPicture(picture)
        , m_bWasClipping(picture.isClipping())
        , m_aOldClip(picture.getClipRect())
        , m_aOldOrigin(picture.getOrigin())
    {
        QZ::GP::Rect clip = rect;
        if (m_bWasClipping)
            clip = clip.overlaps(m_aOldClip) ? clip.intersection(m_aOldClip) : QZ::GP::Rect();
        picture.setClipRect(clip);
    }
    ~ClipScope()
    {
        m_rPicture.setOrigin(m_aOldOrigin);
        if (m_bWasClipping)
            m_rPicture.setClipRect(m_aOldClip);
        else
            m_rPicture.resetClipRect();
    }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

    // True when nothing can be drawn inside.
    bool isEmpty() const { return m_rPicture.getClipRect().isEmpty(); }

private:
    QZ::UIA::Picture& m_rPicture;
    bool m_bWasClipping;
    QZ::GP::Rect m_aOldClip;
    QZ::GP::Point m_aOldOrigin;
};

} // namespace QZ::VANE::GUI
