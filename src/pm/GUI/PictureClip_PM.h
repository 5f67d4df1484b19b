// Keeps a picture's origin and clip while a drawing step changes them and
// puts both back when it goes (also when the step throws).
#pragma once

#include "gp/src/Common/Rect_GP.h"
#include "uia/src/Services/Picture_UIA.h"

namespace QZ::PM::GUI {

class PictureClip {
public:
    explicit PictureClip(QZ::UIA::Picture& picture)
        : m_picture(picture), m_origin(picture.getOrigin()), m_bClipping(picture.isClipping()),
          m_clip(picture.getClipRect())
    {
    }
    ~PictureClip()
    {
        m_picture.setOrigin(m_origin);
        if (m_bClipping)
            m_picture.setClipRect(m_clip);
        else
            m_picture.resetClipRect();
    }
    PictureClip(const PictureClip&) = delete;
    PictureClip& operator=(const PictureClip&) = delete;

    // Clips to r within the clip kept (an empty result draws nothing);
    // answers the clip set.
    QZ::GP::Rect clipTo(const QZ::GP::Rect& r)
    {
        QZ::GP::Rect cut = m_bClipping ? r.intersection(m_clip) : r;
        if (cut.isEmpty())
            cut = QZ::GP::Rect(0, 0, 0, 0);
        m_picture.setClipRect(cut);
        return cut;
    }

private:
    QZ::UIA::Picture& m_picture;
    QZ::GP::Point m_origin;
    bool m_bClipping;
    QZ::GP::Rect m_clip;
};

} // namespace QZ::PM::GUI
