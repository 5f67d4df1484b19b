// The "Graphic EQ"'s response curve (toolkit class "GraphicEQ"): eight
// columns between nine band edges, a small handle on the curve at each
// band's middle column. A press sets the band under x from y (top full
// boost, bottom full cut) and a drag keeps editing the pressed band; a
// double click resets that band to 0 dB, with Option all eight. Each edit is
// one parameter undo record; the undo buffer merges a drag into one step,
// and the host sees the drag as one gesture: the band's parameter is grabbed
// before the press's edit and released after the last.
#pragma once

#include "src/gui/EQ/EQCurveControl_COMP.h"

#include <array>

namespace QZ::RTAS {
class Synth;
}

namespace QZ::VANE::COMP {

class EQ_GraphicAU;

class EQ_GraphicControl : public EQCurveControl {
public:
    static constexpr int32_t kBands = 8;
    static constexpr int32_t kEdges = kBands + 1;
    static constexpr int32_t kHandleSize = 5;

    EQ_GraphicControl();

    static const char* getClassID() { return "GraphicEQ"; }
    static QZ::XGL::Control* createControl() { return new EQ_GraphicControl; }
    static void doRegister();

    void setComponent(EQ_GraphicAU* unit, QZ::RTAS::Synth* host);
    // The curve (clears its flag) and the band edges (clear theirs).
    void updateBounds();

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    void setPosition(const QZ::GP::Rect& rect) override;
    void onInit(QZ::XGL::Form* form) override;
    void onDraw(QZ::UIA::Picture& picture) override;
    using Control::onDraw;
    void onDrawAutomationState(QZ::UIA::Picture& picture, const QZ::GP::Region& region) override;

    int32_t getAutomationID(QZ::GP::Point point) const override;
    int32_t getAutomationID(uint32_t band) const override;

    bool getHintText(std::string& text) override;
    bool canShowHint() const override { return m_iHintBand != -1; }

    // The band whose columns hold x, -1 left of the first edge or at and
    // beyond the last.
    int32_t findParamFromX(int32_t x) const;
    // The band whose parameter has that automation slot, -1 for none.
    int32_t findParamFromID(int32_t id) const override;
    // The band's middle column: where its handle and its strip sit.
    int32_t getMiddleColumn(int32_t band) const;
    int32_t getEdge(int32_t k) const { return int32_t(m_aColumns[size_t(k)]); }
    int32_t getHintBand() const { return m_iHintBand; }

protected:
    ParameterBase* getKeyParameter() const override { return m_aParams[0]; }
    bool hasAudioUnit() const override { return m_pUnit != nullptr; }
    bool isCurveDirty() override;
    void readCurve(unsigned* values, unsigned width, unsigned height) override;

private:
    bool handleCurveEvent(uint32_t event, QZ::UIA::EventData* data);
    bool onButton(const QZ::UIA::MouseButtonEventData& button);
    void setBand(int32_t band, float value);
    void endDrag();

    EQ_GraphicAU* m_pUnit = nullptr;
    std::array<ParameterBase*, kBands> m_aParams{};
    std::array<unsigned, kEdges> m_aColumns{};
    int32_t m_iHintBand = -1;
};

} // namespace QZ::VANE::COMP
