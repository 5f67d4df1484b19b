// The picture of every skin picture and window surface. While a device
// context is attached, every unchecked primitive draws into the context's
// surface (at this picture's origin, cut to the surface) instead of into
// the pixels, so the checked operations, clipping, tiling and stretched
// drawing reach the window unchanged and give the pixels a plain picture
// would get. Lines drawn between beginLineBunch and endLineBunch are then
// collected in up to eight bunches of one colour each and drawn bunch by
// bunch.
#pragma once

#include "uia/src/Services/Picture_UIA.h"

#include <cstdint>

namespace QZ::GP {
class Region;
} // namespace QZ::GP

namespace QZ::UIA {

class DeviceContext;

class CGPicture : public Picture {
public:
    static constexpr int32_t kBunchCount = 8;
    // Points per bunch: 64 segments.
    static constexpr uint32_t kBunchPoints = 128;

    struct tLineBunch {
        uint32_t colour = 0;
        uint32_t count = 0; // points, even
        GP::Point points[kBunchPoints];
    };

    CGPicture() = default;

    // Draws into dc's surface until detachDDContext; the device context
    // must outlive the attachment. With flag false the device context's
    // invalid area is remembered as the paint's update region.
    void attachDDContext(DeviceContext* dc, bool flag);
    void detachDDContext();
    bool isAttached() const { return m_pDC != nullptr; }
    const GP::Region* getUpdateRegion() const { return m_pUpdateRegion; }

    // The attached surface, or null (drawing goes into the pixels).
    Picture* getCGContext() const override;

    void beginLineBunch() override;
    void endLineBunch() override;
    void addLineToBunch(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
    void addLineToOneBunch(int32_t x1, int32_t y1, int32_t x2, int32_t y2, tLineBunch& bunch);
    bool isBunching() const { return m_bBunching; }
    const tLineBunch& getBunch(int32_t index) const { return m_bunches[index]; }

    void setPixelUC(int32_t x, int32_t y, uint32_t colour) override;
    void invertPixelUC(int32_t x, int32_t y) override;
    void drawLineVUC(int32_t x, int32_t y, int32_t length, uint32_t colour) override;
    void drawLineHUC(int32_t x, int32_t y, int32_t length, uint32_t colour) override;
    void drawLineUC(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) override;
    // Draws at once, whether bunching or not.
    void drawLinesUC(const GP::Point* points, uint32_t count, uint32_t colour) override;
    void fillAreaUC(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) override;
    void invertAreaUC(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void copyAreaUC(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx,
                    int32_t sy) override;

private:
    DeviceContext* m_pDC = nullptr;
    const GP::Region* m_pUpdateRegion = nullptr;
    tLineBunch m_bunches[kBunchCount];
    bool m_bBunching = false;
};

} // namespace QZ::UIA
