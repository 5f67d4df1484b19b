// The envelope editor of the Envelope modifier: breakpoints as squares
// joined by the curves the audio engine plays, the loop, the start handle,
// the play cursor, a grid and a time ruler. The mouse adds (right click on
// empty space), deletes (right click on a breakpoint), drags breakpoints,
// bends segments by their slope handles, moves the loop edges, scrolls (on
// the ruler) and fits the view (double click). It edits the envelope data
// in place and tells its listeners: 100001 a change, 100012 and 100013 a
// changed structure (100013 also a moved loop edge), 100014 a changed view.
#pragma once

#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeData_COMP.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/Control_XGL.h"

#include <cstdint>

namespace QZ::XGL {
class Font;
}
namespace QZ::UIA {
struct MouseEventData;
struct MouseButtonEventData;
}

namespace QZ::VANE::GUI {

class MultiStepEnvelope : public QZ::XGL::Control {
public:
    using BreakPoint = QZ::VANE::COMP::MultiStepEnvelopeData::BreakPoint;
    enum eEditMode : int32_t { eFixed = 0, eSlide = 1 };
    enum eDragMode : int32_t { eDragNone = 0, eDragScroll = 1, eDragBreakPoint = 3, eDragLoopEdge = 4, eDragSlope = 5 };
    enum eStyle : uint32_t { eRuler = 0x01, eLoop = 0x04, eStartHandle = 0x08, eCursor = 0x10 };
    enum eEvent : uint32_t {
        eChanged = QZ::XGL::eCtlValueChanged,
        eStructureChanged = 100012,
        eLoopChanged = 100013,
        eViewChanged = 100014,
    };
    static constexpr uint32_t kTimerID = 123;
    static constexpr float kMinScale = 0.1f;
    static constexpr float kMaxScale = 999999.0f;
    static constexpr float kMinTime = 1.0f;
    static constexpr float kMaxTime = 999999.0f;
    static constexpr uint32_t kGridColor = 0xFF4F5457;
    static constexpr uint32_t kCurveColor = 0xFF318FB2;
    static constexpr uint32_t kLoopColor = 0xFFB4B4B4;
    static constexpr uint32_t kShortLoopColor = 0xFF63686B;
    static constexpr uint32_t kCursorColor = 0xFFFF0000;
    static constexpr uint32_t kRulerColor = 0xFF777C7F;

    // The record of the control's events: the mouse event and a value (-1
    // for 100001, 100012 and 100013).
    struct EnvelopeEventData : QZ::XGL::ControlEventData {
        int32_t x = 0;
        int32_t y = 0;
        int32_t value = -1;
    };

    MultiStepEnvelope() = default;
    ~MultiStepEnvelope() override;

    static const char* getClassID() { return "MultiStepEnvelope"; }
    static QZ::XGL::Control* createControl() { return new MultiStepEnvelope(); }

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    bool getInvalidRegion(QZ::GP::Region& region, uint32_t aspects) override;
    void onInit(QZ::XGL::Form* form) override;
    void onDestroy() override;
    bool onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& update) override;
    void setPosition(const QZ::GP::Rect& rect) override;

    // ---- used by the panel
    void setEnvelopeData(QZ::VANE::COMP::MultiStepEnvelopeData* data);
    QZ::VANE::COMP::MultiStepEnvelopeData* getEnvelopeData() const { return m_pData; }
    // The font of the ruler labels; taken at once when the control is on a form.
    void setFontResource(uint32_t id);
    int32_t getSelection() const { return m_iSelection; }
    void setSelection(int32_t index);
    bool getGridMode() const;
    void setGridMode(bool on);
    eEditMode getEditMode() const;
    void setEditMode(eEditMode mode);
    float getDataScale() const;
    void setDataScale(float msPerPixel);
    float getDataPos() const;
    void setDataPos(float ms);
    void setCursorPosition(float ms);
    float getCursorPosition() const { return m_fCursor; }
    void setToOptimalZoom();
    float getBreakPointAbsTime(int32_t index) const;

    // ---- the rest of the control's operations
    float calculateTotalTime() const;
    void setGridBaseTime(float ms);
    float getGridSpacing() const { return m_fGridSpacing; }
    void setStyles(uint32_t styles);
    void setMinMaxLevel(float low, float high);
    void setMinMaxSlope(float low, float high);
    void setMinMaxBreakPoints(uint32_t low, uint32_t high);
    void setLoopStart(int32_t index);
    void setLoopEnd(int32_t index);
    void setBreakPoint(int32_t index, const BreakPoint& point);
    void insertBreakPoint(int32_t index, const BreakPoint& point);
    void deleteBreakPoint(int32_t index, bool keepTimes);
    bool checkLoopIntegrity();
    void applyDefaultValues();
    bool lockUpdate();
    void unlockUpdate() { m_bUpdateLock = false; }
    float translateTimeToGrid(float ms) const;
    const QZ::GP::Rect& getArea() const { return m_rArea; }
    const QZ::GP::Rect& getRuler() const { return m_rRuler; }
    eDragMode getDragMode() const { return m_eDragMode; }

    // ---- mappings (integer pixels by truncation)
    int32_t xOfTime(float ms) const;
    int32_t yOfLevel(float level) const;
    float levelAt(int32_t y) const;
    float timeAt(int32_t x) const;
    // The curve the engine plays between two points for x.
    float calcYValue(float x1, float y1, float x2, float y2, float slope, float x) const;
    // The slope handle's height as a share of the segment (the curve at
    // its middle).
    static float slopeShare(float slope);

    // ---- hit tests (-1 for none)
    int32_t hitBreakPoint(int32_t x, int32_t y) const;
    int32_t hitSlope(int32_t x) const;
    int32_t hitLoopEdge(int32_t x) const;
    int32_t nearestBreakPoint(int32_t x, bool rightOnly) const;

private:
    void layoutGeometry();
    void takeFont(uint32_t id);
    void layoutScale();
    void relayoutAndInvalidate();
    void send(uint32_t event, int32_t x, int32_t y, int32_t value = -1);
    int32_t count() const;
    bool onPress(const QZ::UIA::MouseButtonEventData& press);
    void onRightPress(int32_t x, int32_t y);
    void onDrag(int32_t x, int32_t y);
    void setBreakPointAbsTime(float ms);
    void fitAll();
    void drawArea(QZ::UIA::Picture& picture, const QZ::GP::Rect& clip);
    void drawConnection(QZ::UIA::Picture& picture, const QZ::GP::Rect& clip, int32_t x1, int32_t y1, int32_t x2,
                        int32_t y2, int32_t index, float slope, bool thin);
    void drawPoint(QZ::UIA::Picture& picture, const QZ::GP::Rect& clip, int32_t x, int32_t y, bool selected);
    void drawScale(QZ::UIA::Picture& picture, const QZ::GP::Rect& clip);

    uint32_t m_uFontResource = 0;
    QZ::XGL::Font* m_pFont = nullptr;
    eDragMode m_eDragMode = eDragNone;
    QZ::GP::Point m_lastMouse;
    QZ::GP::Rect m_rArea;
    QZ::GP::Rect m_rRuler;
    int32_t m_iSelection = 0;
    bool m_bTimeLocked = false;
    int32_t m_iLoopEdge = -1;
    float m_fGridBase = 500.0f;
    float m_fGridSpacing = 500.0f;
    float m_fGridFactor = 4.0f;
    float m_fMinLevel = -1.0f;
    float m_fMaxLevel = 1.0f;
    float m_fMinSlope = 0.05f;
    float m_fMaxSlope = 0.999f;
    float m_fCursor = 0.0f;
    float m_fDrawnCursor = 0.0f;
    uint32_t m_uStyles = 29;
    uint32_t m_uMinBreakPoints = 3;
    uint32_t m_uMaxBreakPoints = 256;
    float m_fRulerMinorStep = 1.0f;
    float m_fRulerFirst = 0.0f;
    int32_t m_iRulerCount = 0;
    int32_t m_iRulerMajorEvery = 1;
    int32_t m_iRulerPhase = 0;
    int32_t m_iRulerDecimals = 0;
    int32_t m_iRulerLabelWidth = 0;
    bool m_bUpdateLock = false;
    float m_fNewSlope = 0.5f;
    QZ::VANE::COMP::MultiStepEnvelopeData* m_pData = nullptr; // not owned
};

} // namespace QZ::VANE::GUI
