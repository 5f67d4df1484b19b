// The painted background of a form or control: nothing, a colour fill, one
// animation frame of a picture at the rectangle's top-left, or the frame
// stretched over the rectangle. The item names its picture by resource ID
// and takes it from the picture manager with init (one counted use), giving
// it back with deInit or a change of ID. A caller may instead hand in a
// picture it owns (setExternalPicture); that one is never given back.
#pragma once

#include "gp/src/Common/Rect_GP.h"
#include "xgl/src/Resources/ResourceRef_XGL.h"

#include <cstdint>

namespace QZ::GP {
class Stream;
} // namespace QZ::GP

namespace QZ::UIA {
class Picture;
} // namespace QZ::UIA

namespace QZ::XGL {

class PictureManager;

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

    PanelItem() = default;
    virtual ~PanelItem() = default;
    PanelItem(const PanelItem&) = default;
    PanelItem& operator=(const PanelItem&) = default;

    eDrawMode getDrawMode() const { return m_eDrawMode; }
    uint32_t getColor() const { return m_uColor; }
    uint32_t getPictureID() const { return m_picture.getID(); }
    // The external picture when one is set, else the managed one (or null).
    UIA::Picture* getPicture() const { return m_pExternalPicture ? m_pExternalPicture : m_picture.get(); }
    bool isPictureLoaded() const { return m_picture.isLoaded(); }

    // Each answers whether the value changed.
    bool setDrawMode(eDrawMode mode);
    bool setColor(uint32_t color);
    // Stores the ID without a manager: true when it changed. A loaded
    // picture is forgotten; its owner gives it back before (deInit).
    bool setPictureID(uint32_t id);
    // A new ID first gives a loaded picture back to the manager. True when
    // the picture of the ID was loaded now (or the ID is 0); false without
    // a manager or when the picture of that ID is loaded already.
    bool setPictureID(uint32_t id, PictureManager* manager, bool forceOriginalSkin);
    // Takes one use of the picture from the manager unless it is loaded:
    // true when the ID is 0 or the picture was loaded; false without manager.
    bool init(PictureManager* manager, bool forceOriginalSkin);
    // Gives a loaded picture back.
    void deInit(PictureManager* manager);
    // Shows a picture the caller owns (null to show none). An ID whose
    // picture is not loaded is cleared, so the record no longer names it.
    void setExternalPicture(UIA::Picture* picture);
    void setExternalPicture(UIA::Picture* picture, PictureManager*) { setExternalPicture(picture); }
    // Copies draw mode, picture ID and colour; a loaded picture stays as it
    // is. True when mode or colour changed.
    bool setPanelPropertiesFrom(const PanelItem& other);

    // Colour fills with alpha below 0xFF and pictures with an alpha channel
    // are transparent; so is an item that draws nothing or lacks its picture.
    bool isTransparent() const;
    // Mode 2: one frame's size; mode 3: the dimensions the picture does not
    // stretch. Other modes, or no picture, leave the rectangle.
    void adjustSize(GP::Rect& rect) const;
    // Draws `frame` of the picture (or the colour) for `rect`, only inside `clip`.
    void draw(UIA::Picture& target, const GP::Rect& rect, uint32_t frame, const GP::Rect& clip) const;

    // The "Panel Item" record: u32 version 1, u32 draw mode, u32 colour,
    // picture reference (u32 1, u32 ID). Reading stores the ID only. A newer
    // version is refused (logged, false).
    virtual bool read(GP::Stream& stream);
    virtual bool write(GP::Stream& stream) const;

private:
    ResourceRef<UIA::Picture, PictureManager> m_picture;
    eDrawMode m_eDrawMode = eDrawNothing;
    uint32_t m_uColor = kDefaultColor;
    UIA::Picture* m_pExternalPicture = nullptr;
};

} // namespace DETAIL
} // namespace QZ::XGL
