// The painted background of a form or control: nothing, a colour fill, one
// animation frame of a picture at the rectangle's top-left, or the frame
// stretched over the rectangle. The item names its picture by resource ID;
// the picture itself is handed in by whoever loads it (the picture
// manager) or by the caller as an external picture.
#pragma once

#include "gp/src/Common/Rect_GP.h"

#include <cstdint>

namespace QZ::GP {
class Stream;
} // namespace QZ::GP

namespace QZ::UIA {
class Picture;
} // namespace QZ::UIA

namespace QZ::XGL {

enum eDrawMode : uint32_t {
    eDrawNothing = 0,
    eDrawColor = 1,
    eDrawPicture = 2,
    eDrawStretched = 3,
};

namespace DETAIL {

class PanelItem {
public:
    static constexpr uint32_t kDefaultColor = 0xFFB0B0B0;
    static constexpr uint32_t kRecordVersion = 1;

    eDrawMode getDrawMode() const { return m_eDrawMode; }
    uint32_t getColor() const { return m_uColor; }
    uint32_t getPictureID() const { return m_uPictureID; }
    UIA::Picture* getPicture() const { return m_pPicture; }

    // Each answers whether the value changed.
    bool setDrawMode(eDrawMode mode);
    bool setColor(uint32_t color);
    bool setPictureID(uint32_t id);
    // Shows a picture the caller owns (null to show none).
    void setExternalPicture(UIA::Picture* picture);
    // Copies draw mode, picture ID and colour; true when mode or colour changed.
    bool setPanelPropertiesFrom(const PanelItem& other);

    // Colour fills with alpha below 0xFF and pictures with an alpha channel
    // are transparent; so is an item that draws nothing or lacks its picture.
    bool isTransparent() const;
    // Mode 2: one frame's size; mode 3: the dimensions the picture does not
    // stretch. Other modes leave the rectangle.
    void adjustSize(GP::Rect& rect) const;
    void draw(UIA::Picture& target, const GP::Rect& rect, uint32_t frame, const GP::Rect& clip) const;

    // The "Panel Item" record: u32 version 1, u32 draw mode, u32 colour,
    // picture reference (u32 1, u32 ID). A newer version is refused.
    bool read(GP::Stream& stream);
    bool write(GP::Stream& stream) const;

private:
    eDrawMode m_eDrawMode = eDrawNothing;
    uint32_t m_uColor = kDefaultColor;
    uint32_t m_uPictureID = 0;
    UIA::Picture* m_pPicture = nullptr;
};

} // namespace DETAIL
} // namespace QZ::XGL
