// A picture whose drawing always goes into its own pixels, with the flags of
// a cache of it: stale (the cache no longer matches the pixels: set at
// construction, by any drawing into it and when caching is switched off,
// cleared when the cache is rebuilt) and cacheable. Copies read its pixels
// directly, so no cache is ever built.
#pragma once

#include "uia/src/Services/CGPicture_UIA.h"

namespace QZ::UIA {

class CachePicture : public CGPicture {
public:
    CachePicture() = default;

    // Marks the cache stale; drawing goes into the pixels.
    Picture* getCGContext() const override;
    // Null; a stale cache is dropped.
    const Picture* getCGLayer(int32_t x, int32_t y, GP::Rect& rect) const override;
    // False when not cacheable; otherwise rebuilds the cache (nothing to
    // build), which is then no longer stale.
    bool tryCache(Picture* surface) const override;

    void setCacheable(bool on);
    bool isCacheable() const { return m_bCacheable; }
    bool isStale() const { return m_bStale; }

private:
    mutable bool m_bStale = true;
    bool m_bCacheable = true;
};

} // namespace QZ::UIA
