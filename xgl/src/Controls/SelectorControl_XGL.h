// The toolkit's continuous value control: knobs (one frame of a picture
// strip per position, animation mode), faders and sliders (a handle picture
// moved along the control, slider mode). The value lies between a minimum
// and a maximum on a grid of steps; the user drags, clicks, turns around
// the knob centre, uses the wheel or the keys, or resets it. Every change
// is reported with control event 100001 inside an edit bracket.
//
// Steps of 0, equal bounds and values that are not numbers are refused by
// the setters and the records, so the value arithmetic never divides by
// zero and the control keeps its last sound state.
#pragma once

#include "xgl/src/Controls/BackgroundPanelControl_XGL.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"

namespace QZ::UIA {
struct MouseButtonEventData;
struct MouseEventData;
struct MouseWheelEventData;
} // namespace QZ::UIA

namespace QZ::XGL {

// 100001 of a selector: the step index and the value on the step grid.
struct SelectorEventData : ControlEventData {
    uint32_t index = 0;
    float value = 0;
};

class SelectorControl : public BackgroundPanelControl {
public:
    static constexpr uint32_t kRecordVersion = 12;
    static constexpr uint32_t kOldestRecordVersion = 7;
    // Changes of the normalised value below this are not stored.
    static constexpr float kValueEpsilon = 0.0001f;
    // Wheel gesture: its edit ends this many ticks after the last step.
    static constexpr int32_t kWheelTicks = 25;

    enum eBehaviour : uint32_t {
        eDrag = 0,   // follows pointer movement relative to the press
        eClick = 1,  // jumps to the pointer position along the slider
        eCircle = 2, // follows the pointer's angle around the knob centre
    };
    enum eDefaultValueMode : uint32_t {
        eResetToZero = 0,        // left double click sets 0 when the range spans it
        eNoReset = 1,
        eDoubleClickDefault = 2, // left double click sets the default
        eCommandDefault = 3,     // any button event with the command key sets the default
        eRightClickDefault = 4,  // right press or double click sets the default
    };

    SelectorControl();
    ~SelectorControl() override;

    static const char* getClassID() { return "Selector"; }
    static void doRegister();
    static Control* createControl();

    // --- Value ------------------------------------------------------------
    float getNormValue() const { return m_fNormValue; }
    uint32_t getIndex() const;
    float getValue() const;
    void setValue(float value);
    void setIndex(uint32_t index);
    float getMinValue() const { return m_fMin; }
    float getMaxValue() const { return m_fMax; }
    uint32_t getSteps() const { return m_uSteps; }
    void setMinValue(float value);
    void setMaxValue(float value);
    void setSteps(uint32_t steps);
    float getDefaultValue() const { return m_fDefault; }
    void setDefaultValue(float value);
    eDefaultValueMode getDefaultValueMode() const { return m_eDefaultMode; }
    void setDefaultValueMode(eDefaultValueMode mode) { m_eDefaultMode = mode; }
    // Sets the value and reports it (also when unchanged) in its own bracket.
    void setValueAndNotify(float value, uint32_t uiaEvent, UIA::EventData* data);

    // --- Behaviour and geometry -------------------------------------------
    eBehaviour getBehaviour() const { return m_eBehaviour; }
    void setBehaviour(eBehaviour behaviour) { m_eBehaviour = behaviour; }
    float getDragScale() const { return m_fDragScale; }
    void setDragScale(float scale) { m_fDragScale = scale; }
    uint32_t getClickOffset() const { return m_uClickOffset; }
    void setClickOffset(uint32_t pixels) { m_uClickOffset = pixels; }
    bool getFullCircle() const { return m_bFullCircle; }
    void setFullCircle(bool on) { m_bFullCircle = on; }
    float getShiftFactor() const { return m_fShiftFactor; }
    void setShiftFactor(float factor) { m_fShiftFactor = factor; }
    int32_t getCircleAdjustX() const { return m_iCircleAdjustX; }
    int32_t getCircleAdjustY() const { return m_iCircleAdjustY; }
    void setCircleAdjustX(int32_t pixels) { m_iCircleAdjustX = pixels; }
    void setCircleAdjustY(int32_t pixels) { m_iCircleAdjustY = pixels; }
    bool getAnimation() const { return m_bAnimation; }
    bool getVertical() const { return m_bVertical; }
    bool getKeyboard() const { return m_bKeyboard; }
    bool getDisabledPicture() const { return m_bDisabledPicture; }
    void setAnimation(bool on);
    void setVertical(bool on);
    void setKeyboard(bool on) { m_bKeyboard = on; }
    void setDisabledPicture(bool on);

    // --- Pictures -----------------------------------------------------------
    uint32_t getPictureID() const { return m_strip.getPictureID(); }
    void setPictureID(uint32_t id);
    UIA::Picture* getPicture() const { return m_strip.getPicture(); }
    // Shows a picture the caller owns: the frame strip or the handle.
    void setExternalPicture(UIA::Picture* picture);

    // --- Mouse calculations (normalised values) ------------------------------
    float calculateMouseDragPos(int32_t x, int32_t y, bool first, float scale);
    float calculateMouseClickPos(int32_t x, int32_t y, bool first);
    float calculateMouseCirclePos(int32_t x, int32_t y);

    // --- Layout and drawing -------------------------------------------------
    // The handle's top-left for a normalised value.
    void getSliderPositionFromNormValue(float value, int32_t& x, int32_t& y) const;
    void getSliderPosition(int32_t& x, int32_t& y) const { getSliderPositionFromNormValue(m_fNormValue, x, y); }
    void initDependentVars();
    void invalidateMovedSlider();

    bool onEvent(uint32_t event, UIA::EventData* data) override;
    bool isTransparent() const override;
    bool getOpaqueRegion(GP::Region& region) const override;
    void onInit(Form* form) override;
    void onDestroy() override;
    void onDraw(UIA::Picture& picture) override;
    using Control::onDraw;
    bool read(GP::Stream& stream) override;
    bool write(GP::Stream& stream) override;

private:
    bool onMouseButton(UIA::MouseButtonEventData& data);
    bool onMouseMove(UIA::MouseEventData& data);
    bool onMouseWheel(UIA::MouseWheelEventData& data);
    bool onKeyDown(UIA::EventData* data, bool base);
    // True when the press reset the value.
    bool applyResetGesture(UIA::MouseButtonEventData& data);
    // Stores a normalised value that moved by more than the epsilon.
    void storeNormValue(float norm);
    void report(uint32_t uiaEvent, UIA::EventData* data);
    void drawAnimation(UIA::Picture& picture);
    void drawSlider(UIA::Picture& picture);
    int32_t handleWidth() const;
    int32_t handleHeight() const;
    bool readRecord(GP::Stream& stream, uint32_t version);
    bool readOldRecord(GP::Stream& stream, uint32_t version);
    // Takes bounds and steps from a record when they are sound.
    bool takeRange(float minimum, float maximum, uint32_t steps);

    // The knob strip or fader handle: the picture of its ID, or one the
    // caller owns.
    DETAIL::PanelItem m_strip;
    float m_fNormValue = 0;
    float m_fMin = 0;
    float m_fMax = 1.0f;
    uint32_t m_uSteps = 1;
    bool m_bAnimation = false;
    bool m_bVertical = true;
    bool m_bKeyboard = false;
    bool m_bDisabledPicture = false;
    int32_t m_iLastHandleX = 0;
    int32_t m_iLastHandleY = 0;
    bool m_bWheelTimer = false;
    int32_t m_iWheelCountdown = -1;
    eBehaviour m_eBehaviour = eDrag;
    float m_fDragScale = 1.0f;
    uint32_t m_uClickOffset = 8;
    int32_t m_iCircleAdjustX = 2;
    int32_t m_iCircleAdjustY = 2;
    bool m_bFullCircle = false;
    float m_fShiftFactor = 0.2f;
    eDefaultValueMode m_eDefaultMode = eResetToZero;
    float m_fDefault = 0;
    int32_t m_iGrabOffset = 0;
    int32_t m_iLastCoord = 0;
    float m_fDragStart = 0;
};

} // namespace QZ::XGL
