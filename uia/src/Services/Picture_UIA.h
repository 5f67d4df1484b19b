// The surface of all drawing in the editor: width x height pixels of
// 0xAARRGGBB words (straight alpha), rows top to bottom without padding.
//
// Drawing coordinates are relative to the drawing origin. Operations ending
// in UC write without any test (the caller keeps every pixel inside the
// buffer); the operations of the same name without UC first cut the request
// to the clip rectangle when clipping is on and then call the unchecked one
// through the virtual table, so a subclass that sends the primitives
// elsewhere sees every drawing.
#pragma once

#include "uia/src/Services/PictureBase_UIA.h"
#include "uia/src/Services/PictureProperties_UIA.h"

#include <cstdint>
#include <memory>

namespace QZ::GP {
class Stream;
class TaggedReadStream;
class TaggedWriteStream;
} // namespace QZ::GP

namespace QZ::UIA {

class Picture : public DETAIL::PictureBase, public PictureProperties {
public:
    using tFillRoutine = void (Picture::*)(int32_t, int32_t, int32_t, int32_t, uint32_t);

    // The first point of a drawLines pair with this x marks a skipped pair.
    static constexpr int32_t kSkipSegment = -31000;
    // File readers refuse pictures whose pixels need more bytes than this.
    static constexpr int64_t kMaxFilePixelBytes = int64_t(256) << 20;
    // Allows the SSE2 fill on processors that have it.
    static bool s_bAllowISSE2Fill;

    Picture();
    ~Picture() override;

    // --- Size and buffer ---------------------------------------------------
    // Reallocates through reallocData; on success stores the size, resets
    // the origin and turns clipping off. Negative sizes are refused.
    bool setSize(int32_t width, int32_t height, bool shrink);
    // Allocates width x height x 4 bytes (16 for an empty picture) when that
    // is more than the buffer holds, or differs from it and shrink is set;
    // a smaller need without shrink keeps the buffer. A new buffer is
    // cleared. True when a buffer exists afterwards.
    virtual bool reallocData(int32_t width, int32_t height, bool shrink);
    // Frees the buffer; the size stays, so setSize must follow before use.
    void releaseDIB();
    // Draws into pixels the picture does not own (a window's image): the
    // caller keeps them alive and unmoved while the picture uses them. A
    // later reallocation that needs more room allocates a buffer of its own.
    void setBorrowedPixels(uint32_t* pixels, int32_t width, int32_t height);

    int32_t getWidth() const { return m_iWidth; }
    int32_t getHeight() const { return m_iHeight; }
    uint32_t* getData() { return m_pData; }
    const uint32_t* getData() const { return m_pData; }
    int64_t getCapacity() const { return m_capacity; }
    bool ownsData() const { return m_bOwnsData; }
    // The pixel at buffer column x and row y (no origin, no test).
    uint32_t getPixel(int32_t x, int32_t y) const { return m_pData[int64_t(y) * m_iWidth + x]; }

    // One frame of an animation strip.
    int32_t getAnimationWidth() const;
    int32_t getAnimationHeight() const;

    // --- Clip rectangle and origin -----------------------------------------
    // Turns clipping on with r cut to the drawable area: the picture in
    // origin-relative coordinates, without what lies left of or above the
    // origin. An empty result still turns clipping on (nothing is drawn).
    void setClipRect(const GP::Rect& r);
    void resetClipRect();
    // Cuts r to the clip rectangle; false when nothing is left. dx and dy
    // (when given) receive how far the left and top edges moved, negated.
    bool checkClipRect(GP::Rect& r, int32_t* dx, int32_t* dy) const;
    // With clipping on the clip rectangle keeps naming the same pixels.
    void setOrigin(const GP::Point& p);
    void resetOrigin() { setOrigin(GP::Point()); }
    const GP::Point& getOrigin() const { return m_origin; }
    bool isClipping() const { return m_bClipping; }
    const GP::Rect& getClipRect() const { return m_clipRect; }
    // Lays an 8-bit coverage bitmap (rows `pitch` bytes apart, width x rows
    // used) with its top-left at (x, y) in the colour rgb, the coverage as
    // alpha (rgb's own alpha byte ignored); only the clip area (the whole
    // picture without clipping) is drawn.
    void drawCoverage(const uint8_t* coverage, int32_t pitch, int32_t width, int32_t rows, int32_t x, int32_t y,
                      uint32_t rgb);

    // --- Unchecked primitives ----------------------------------------------
    void beginLineBunch() override {}
    void endLineBunch() override {}
    void setPixelUC(int32_t x, int32_t y, uint32_t colour) override;
    // Complements all 32 bits, alpha included.
    void invertPixelUC(int32_t x, int32_t y) override;
    void drawLineVUC(int32_t x, int32_t y, int32_t length, uint32_t colour) override;
    void drawLineHUC(int32_t x, int32_t y, int32_t length, uint32_t colour) override;
    // From (x1, y1) towards (x2, y2), the end point excluded; every pixel
    // goes through setPixelUC.
    void drawLineUC(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) override;
    // Independent segments of point pairs; a pair whose first x is
    // kSkipSegment is skipped.
    void drawLinesUC(const GP::Point* points, uint32_t count, uint32_t colour) override;
    void drawRectangleUC(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) override;
    void fillAreaUC(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) override;
    // Complements red, green and blue; alpha stays.
    void invertAreaUC(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void copyAreaUC(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx,
                    int32_t sy) override;
    void copyAreaRepeatedUC(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx,
                            int32_t sy, int32_t tileW, int32_t tileH, int32_t phaseX, int32_t phaseY) override;

    // --- Checked operations ------------------------------------------------
    void drawLineH(int32_t x, int32_t y, int32_t length, uint32_t colour);
    void drawLineV(int32_t x, int32_t y, int32_t length, uint32_t colour);
    // With the rectangle cut, only the edges that survive are drawn.
    void drawRectangle(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    // The pixels drawLineUC would draw inside the clip rectangle (clipping
    // on) or the picture (clipping off).
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
    // Cuts every pair to the area of drawLine, rewriting the caller's array.
    void drawLines(GP::Point* points, uint32_t count, uint32_t colour);
    // Complements red, green and blue of the pixels drawLine would draw.
    void invertLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void fillArea(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    void invertArea(int32_t x, int32_t y, int32_t w, int32_t h);
    // The source block is also cut to the source picture.
    void copyArea(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx, int32_t sy);
    // Tiles the source block tileW x tileH at (sx, sy) over the rectangle,
    // aligned to the rectangle's top-left corner.
    void copyAreaRepeated(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx,
                          int32_t sy, int32_t tileW, int32_t tileH);

    // One frame of the source at (x, y), cut to the clip rectangle.
    void putPicture(int32_t x, int32_t y, const Picture& source, uint32_t frame,
                    const GP::Rect* sourceRect) override;
    // One frame of the source over dest: fixed borders once, the middle
    // parts repeated (never scaled).
    void putStretched(const GP::Rect& dest, const Picture& source, uint32_t frame, const GP::Rect* clip) override;

    // --- Whole picture -----------------------------------------------------
    // Stores the colour word into every pixel, without blending.
    void clear(uint32_t colour);
    void flipVertical();
    // Resizes target to w x h and copies the block at (x, y) into it.
    void grabPicture(int32_t x, int32_t y, int32_t w, int32_t h, Picture& target) const;
    // Colourises a picture whose red channel holds a grey base and whose
    // blue and green channels hold the masks of colour layers A and B.
    void processLayers(uint32_t colourA, uint32_t colourB);

    // --- Fill and copy routines ----------------------------------------------
    void fillAreaUC_SCALAR(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    void fillAreaUC_ISSE2(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    // The only copy routine: the copy blend per pixel for a source with
    // alpha channel, else one move per row.
    void copyAreaUC_SCALAR(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx,
                           int32_t sy);
    // Picks the fill routine from the processor's SIMD flags.
    void initPictureFunctions();
    tFillRoutine getFillRoutine() const { return m_pFillRoutine; }

    // --- Files -----------------------------------------------------------
    // TGA of type 2 or 10 at 16, 24 or 32 bits (run-length data at 32 bits
    // only). With detectAlpha the alpha channel flag says whether any pixel
    // is not opaque. False, with the picture untouched, for anything else,
    // a picture above kMaxFilePixelBytes, or data that ends early. The
    // orientation argument has no effect.
    bool readTGA(GP::Stream& stream, eOrientation orientation, bool detectAlpha);
    // Uncompressed 32-bit TGA, rows bottom first; the bytes written
    // (width x height x 4 + 18), or 0 when the picture is wider or higher
    // than the format holds or the storage failed.
    int64_t writeTGA(GP::Stream& stream, eOrientation orientation) const;
    // BMP with a 40-byte header, uncompressed, 24 or 32 bits, rows bottom
    // to top (or top to bottom for a negative height); false with the
    // picture untouched for anything else.
    bool readBMP(GP::Stream& stream, eOrientation orientation);
    // The picture as a container chunk of size, properties and pixels.
    bool writeTS(GP::TaggedWriteStream& stream) const;
    bool readTS(GP::TaggedReadStream& stream);

protected:
    // Replaces the buffer with pixels read from a file (width x height
    // words, at least 4), as a successful setSize would.
    void adoptPixels(std::unique_ptr<uint32_t[]> pixels, int32_t width, int32_t height);

private:
    using tPixelOp = void (Picture::*)(int32_t, int32_t, uint32_t);

    // Cuts the rectangle to the clip rectangle when clipping is on; false
    // when nothing is left or it was empty. dx and dy as checkClipRect.
    bool cutToClip(int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t* dx = nullptr, int32_t* dy = nullptr) const;
    // The whole picture in origin-relative coordinates.
    GP::Rect getPictureArea() const;
    // The area drawLine cuts to.
    GP::Rect getLineArea() const;
    uint32_t* pixelAddress(int32_t x, int32_t y) { return m_pData + int64_t(y + m_origin.y) * m_iWidth + x + m_origin.x; }
    const uint32_t* pixelAddress(int32_t x, int32_t y) const
    {
        return m_pData + int64_t(y + m_origin.y) * m_iWidth + x + m_origin.x;
    }
    void freeData();
    void invertRGBPixel(int32_t x, int32_t y, uint32_t unused);
    // The pixels of the line from (x1, y1) that lie inside area, each passed
    // to plot; the walk starts where the line enters the area.
    void walkLineInside(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, const GP::Rect& area,
                        tPixelOp plot);
    // drawLine for any per-pixel operation.
    void drawLineWith(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, tPixelOp plot);
    void putStretchedParts(const GP::Rect& dest, const Picture& source, uint32_t frame, const GP::Rect* clip);

    tFillRoutine m_pFillRoutine = &Picture::fillAreaUC_SCALAR;
    uint32_t* m_pData = nullptr;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int64_t m_capacity = 0; // bytes
    bool m_bOwnsData = true;
    bool m_bClipping = false;
    GP::Rect m_clipRect;
    GP::Point m_origin;
};

} // namespace QZ::UIA
