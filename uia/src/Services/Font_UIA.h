// The layer's font object with fixed metrics. Text output always draws the
// platform's monospaced face (FontImplFreeType_UIA.h), whatever font it is
// given; these metrics are what the layer's users lay text out by.
#pragma once

#include "gp/src/Common/Point_GP.h"

#include <cstdint>

namespace QZ::UIA {

class Font {
public:
    struct CreateData {
        const char* name = nullptr;
        uint32_t reserved = 0;
        uint32_t flags = 0;
    };
    // CreateData flag asking for a real font.
    static constexpr uint32_t eRealFont = 0x8;
    // Style set by create.
    static constexpr uint32_t kCreatedStyle = 5;

    constexpr Font() = default;

    // False when the font already holds one; otherwise it holds one (a real
    // one with eRealFont) and answers true.
    bool create(const CreateData& data);
    static bool createStandardFont(const CreateData& data);
    void destroy();
    bool holdsFont() const { return m_bHolds; }
    bool isCreated() const { return m_uCreated != 0; }
    uint32_t getStyle() const { return m_uStyle; }

    // 10 for a real font, else 1.
    int32_t getFontHeight() const;
    // 8 for a real font, else 1.
    int32_t getFontLineHeight() const;
    // (10 x length, 10) for a real font, else (1, 1).
    GP::Point getStringSize(const char* text) const;

    // False when already initialised.
    static bool globalInit();
    static void globalDeinit();
    static bool isGlobalInit() { return s_bInit; }

private:
    static bool s_bInit;

    uint32_t m_uCreated = 0;
    bool m_bHolds = false;
    uint32_t m_uStyle = 0;
};

} // namespace QZ::UIA
