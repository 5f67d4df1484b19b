// A row of values, one per pixel column, drawn as an oscilloscope trace,
// as spectrum bars, or as both. The application feeds fresh columns; the
// control only stores and draws. A value is a height in pixels above the
// bottom row; in a trace -1 marks a column without a point.
#pragma once

#include "xgl/src/Controls/BackgroundPanelControl_XGL.h"

#include <vector>

namespace QZ::XGL {

class ScopeControl : public BackgroundPanelControl {
public:
    static constexpr uint32_t kRecordVersion = 4;
    static constexpr int32_t kNoPoint = -1;

    enum eBehaviour : uint32_t {
        eOscilloscope = 0,   // trace in the colour
        eSpectrum = 1,       // bars in the colour
        eSpectrumTrace = 2,  // bars in the colour, trace in the line colour
        eSpectrumMiddle = 3, // bars from the middle line, trace in the line colour
    };

    ScopeControl();

    static const char* getClassID() { return "Scope"; }
    static void doRegister();
    static Control* createControl();

    uint32_t getColor() const { return m_uColor; }
    uint32_t getLineColor() const { return m_uLineColor; }
    eBehaviour getBehaviour() const { return m_eBehaviour; }
    void setColor(uint32_t color);
    void setLineColor(uint32_t color);
    void setBehaviour(eBehaviour behaviour);
    // Copies one value per column (at most the column count) and repaints;
    // nothing before the columns exist.
    void setData(const uint32_t* values, size_t count);
    const std::vector<int32_t>& getData() const { return m_columns; }


    void drawOsc(UIA::Picture& picture, uint32_t color) const;
    void drawSpectrum(UIA::Picture& picture) const;
    void drawSpectrumMiddle(UIA::Picture& picture) const;
    void drawSpectrum2Colors(UIA::Picture& picture) const;

    // A change of width gives a fresh flat line of the new width.
    void setPosition(const GP::Rect& rect) override;
    bool isTransparent() const override;
    void onInit(Form* form) override;
    void onDraw(UIA::Picture& picture) override;
    using Control::onDraw;
    bool read(GP::Stream& stream) override;
    bool write(GP::Stream& stream) override;

private:
    // One column per pixel of the width, each at half the height.
    void resetColumns();
    bool m_bHasColumns = false;

    uint32_t m_uColor = 0xFFFFFFFF;
    uint32_t m_uLineColor = 0xFFFFFFFF;
    std::vector<int32_t> m_columns;
    eBehaviour m_eBehaviour = eOscilloscope;
};

} // namespace QZ::XGL
