// The window layer's handle on a drawing surface for one drawing pass: a
// picture (a window's backing store, or any picture). A window part
// attaches it to its surface, records the area to draw as a region, and
// the toolkit attaches a CGPicture to it so that the form manager's drawing
// lands in the surface. It also draws a few things itself: one-pixel lines
// and rectangle outlines in an opaque colour or a pen (the invert pen
// complements the pixels), blended rectangle fills, and text.
//
// Its own drawing places (x, y) at (x + origin x + offset x, y + origin y
// + offset y) of the surface; a CGPicture attached to it draws at the
// picture's own origin instead.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"
#include "uia/src/Services/Font_UIA.h"

#include <cstdint>
#include <memory>

namespace QZ::GP {
class Region;
} // namespace QZ::GP

namespace QZ::UIA {

class CGPicture;
class Pen;
class Brush;
class Picture;

namespace DETAIL {
class DCStatus;
} // namespace DETAIL

class DeviceContext {
public:
    struct TextOutMode {
        uint32_t mode = 0;   // not read by text output
        uint32_t colour = 0; // 0x00RRGGBB
    };
    enum eStandardFont : uint32_t { eStdFontANSIVar = 0 };

    // The layer's standard font.
    static Font s_stdfontANSIVar;

    DeviceContext(int32_t offsetX, int32_t offsetY);
    virtual ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Starts a pass on the surface (origin (0, 0)); the surface must
    // outlive the attachment. While attached the surface is drawn from its
    // top-left pixel, cut to itself.
    void attachOSHandle(Picture* surface);
    // Ends the pass: forgets the surface and the invalid area, gives the
    // surface its own origin and clip back; origin (0, 0).
    void detachOSHandle();
    Picture* getSurface() const;

    // The area this pass draws (not owned; null: none).
    void markAreaInvalid(const GP::Region* region) { m_pInvalidArea = region; }
    const GP::Region* getInvalidArea() const { return m_pInvalidArea; }

    void setOrigin(const GP::Point& origin) { m_origin = origin; }
    const GP::Point& getOrigin() const { return m_origin; }
    const GP::Point& getOffset() const { return m_offset; }
    // The window part that uses this device context now (set and cleared
    // by that part).
    void setUser(void* user) { m_pUser = user; }
    void* getUser() const { return m_pUser; }

    // Copies the whole picture to the surface's top-left corner.
    void updateFromPicture(const CGPicture& picture);

    // Lines from the current point, one pixel wide, the end point excluded
    // (so the joints of a path are drawn once). A colour is 0x00RRGGBB.
    void moveTo(int32_t x, int32_t y);
    void lineTo(int32_t x, int32_t y, uint32_t colour);
    void lineTo(int32_t x, int32_t y, const Pen& pen);
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const Pen& pen);
    // The one-pixel outline of r; nothing when r is narrower or lower than
    // 2 pixels.
    void drawRect(const GP::Rect& r, uint32_t colour);
    void drawRect(const GP::Rect& r, const Pen& pen);
    // Blends the colour (0xAARRGGBB) over (width - 1) x (height - 1) pixels
    // from r's top-left corner; nothing when r is narrower or lower than 2
    // pixels.
    void fillRect(const GP::Rect& r, uint32_t colour);
    void fillRect(const GP::Rect& r, const Brush& brush);
    // Text in the platform's monospaced face at 10 pixels, whatever font is
    // given, with the left end of its baseline at (x, y).
    void textOut(int32_t x, int32_t y, const char* text, Font& font, const TextOutMode& mode);
    void textOut(int32_t x, int32_t y, const char* text, eStandardFont font, const TextOutMode& mode);

    // Sets up the standard font; releases it and the platform face.
    static bool globalInit();
    static void globalDeinit();

private:
    GP::Point placed(int32_t x, int32_t y) const;
    void applyColour(uint32_t colour);
    void strokeTo(int32_t x, int32_t y);
    void outline(const GP::Rect& r);

    GP::Point m_origin;
    GP::Point m_offset;
    const GP::Region* m_pInvalidArea = nullptr;
    std::unique_ptr<DETAIL::DCStatus> m_pStatus;
    void* m_pUser = nullptr;
};

} // namespace QZ::UIA
