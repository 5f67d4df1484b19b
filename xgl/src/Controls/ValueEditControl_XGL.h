// The skinned number field: a Value with its range shown through a format,
// as a note name, a MIDI channel or an extra text, changed by dragging
// vertically (linear or by decades, finer with shift), by typing (parsed
// when editing ends) or, while selected, by stepping keys. Every accepted
// change is control event 100001 with the value; drags and typed edits sit
// inside the edit gesture 100004 .. 100005. The number itself lives in
// DETAIL::ValueEditModel; this control adds the panel, editing and events.
#pragma once

#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/TextPanelControl_XGL.h"
#include "xgl/src/Detail/EditCaret_XGL.h"
#include "xgl/src/Detail/EditFont_XGL.h"
#include "xgl/src/Detail/TextEditBuffer_XGL.h"
#include "xgl/src/Detail/ValueEditModel_XGL.h"

#include <string>
#include <vector>

namespace QZ::UIA {
struct KeyDownEventData;
struct MouseButtonEventData;
} // namespace QZ::UIA

namespace QZ::XGL {

class ValueEditControl : public TextPanelControl {
public:
    // 1 text panel item; 2 range, format and options; 3 the mode; 4 the
    // range by mode; 5 the disabled look.
    static constexpr uint32_t kRecordVersion = 5;

    using eSliderMode = DETAIL::ValueEditModel::eSliderMode;
    static constexpr eSliderMode eSliderModeNone = DETAIL::ValueEditModel::eSliderModeNone;
    static constexpr eSliderMode eSliderModeLinear = DETAIL::ValueEditModel::eSliderModeLinear;
    static constexpr eSliderMode eSliderModeLogarithmic = DETAIL::ValueEditModel::eSliderModeLogarithmic;

    enum eEditState : int32_t { eIdle = 0, eEditing = 1, eSelecting = 2, eDragging = 3 };

    // Sent with 100001: the value and whether it is final (false while dragging).
    struct ValueEditEventData : ControlEventData {
        Value value;
        bool isFinal = true;
    };

    ValueEditControl();
    ~ValueEditControl() override;

    static const char* getClassID() { return "ValueEdit"; }
    static void doRegister();
    static Control* createControl();

    // --- Value ----------------------------------------------------------------
    // Clamps and stores the value, refreshes the text and, with notify, sends
    // 100001 (also when nothing changed).
    void setValue(Value value, bool notify, uint32_t eventID, UIA::EventData* data, bool isFinal);
    const Value& getValue() const { return m_model.getValue(); }
    const Value& getValueMin() const { return m_model.getValueMin(); }
    const Value& getValueMax() const { return m_model.getValueMax(); }
    eValueMode getValueMode() const { return m_model.getValueMode(); }
    const std::string& getValueFormat() const { return m_model.getValueFormat(); }
    void setValueMin(Value value);
    void setValueMax(Value value);
    void setValueMode(eValueMode mode);
    void setValueFormat(const std::string& format);
    void setNoteModeAdditionalValueStrings(const std::vector<std::string>& texts);
    void setShowInvalidValue(bool on);
    void setHideZeroValue(bool on);
    eSliderMode getSliderMode() const { return m_model.getSliderMode(); }
    void setSliderMode(eSliderMode mode) { m_model.setSliderMode(mode); }
    float getSensitivity() const { return m_model.getSensitivity(); }
    void setSensitivity(float sensitivity) { m_model.setSensitivity(sensitivity); }
    bool getKeyboardStepping() const { return m_bKeyboardStepping; }
    void setKeyboardStepping(bool on) { m_bKeyboardStepping = on; }
    bool getTextEntry() const { return m_bTextEntry; }
    void setTextEntry(bool on) { m_bTextEntry = on; }
    bool getHasDisabledState() const { return m_bHasDisabledState; }
    void setHasDisabledState(bool on);
    void setEnable(bool enable) override;
    void notifyListenersValueChanged(uint32_t eventID, UIA::EventData* data, bool isFinal);
    // The text of a value, into 256 characters.
    virtual void convertValueToString(char* text, Value value);
    // Parses typed text: accepted values are set and sent; otherwise the
    // field shows the current value again.
    virtual bool trySetValue(const std::string& text, uint32_t eventID, UIA::EventData* data);

    // --- Editing ----------------------------------------------------------------
    eEditState getEditState() const { return m_eState; }
    int32_t getCursor() const { return m_buffer.getCursor(); }
    int32_t getFirstVisibleChar() const { return m_buffer.getFirstVisible(); }
    bool startEditMode(const GP::Point& point);
    void beginEditMode(uint32_t eventID, UIA::EventData* data);
    void endEditMode(uint32_t eventID, UIA::EventData* data);
    void leaveEditMode() { endEditMode(0, nullptr); }
    void cancelEditMode(uint32_t eventID, UIA::EventData* data);
    void selectAll() { m_buffer.selectAll(); }
    void getSelection(int& start, int& end, bool relative) const { m_buffer.getSelection(start, end, relative); }
    void resetSelection() { m_buffer.resetSelection(); }
    void beginSelection(bool extend) { m_buffer.beginSelection(extend); }
    void endSelection(bool extend) { m_buffer.endSelection(extend); }
    void onCopy();
    void onCut();
    void onPaste();
    void setCursorPosFromPixel(int x);
    void adjustSize() { fitToPanel(); }

    // The font that measures and draws the text while editing: the one set
    // here, else the item's loaded skin font, else the standard face; null
    // draws no text while editing.
    const DETAIL::EditFont* getEditFont() const { return m_font.get(m_item); }
    void setEditFont(const DETAIL::EditFont* font) { m_font.set(font); }

    // --- Control ----------------------------------------------------------------
    bool onEvent(uint32_t event, UIA::EventData* data) override;
    void onInit(Form* form) override;
    void onDestroy() override;
    using Control::onDraw;
    void onDraw(UIA::Picture& picture) override;
    void onReleaseKeyFocus() override;
    bool read(GP::Stream& stream) override;
    // Version 5, or 3 for the toolkit versions 0x3000000 and 0x3000004.
    bool write(GP::Stream& stream) override;

protected:
    void onPanelChanged() override;

private:
    // The value's text becomes the shown text; with repaint when it changed.
    void refreshText(bool repaint);
    void reapplyValue() { setValue(m_model.getValue(), false, 0, nullptr, true); }
    void takeBufferText();
    void repaint() { invalidate(0); }
    // Saves the text, selects all, takes the key focus: state editing.
    void enterTextEditing();
    void endDrag(uint32_t eventID, UIA::EventData* data);
    bool onMouseEvent(uint32_t event, UIA::EventData* data);
    bool onMouseButton(UIA::MouseButtonEventData& mouse);
    // A double click without slider or text entry: zero when the range spans it.
    void resetToZero(UIA::MouseButtonEventData& mouse);
    bool onKeyEvent(uint32_t event, UIA::EventData* data);
    bool onStepKey(const UIA::KeyDownEventData& key);
    bool onEditKey(const UIA::KeyDownEventData& key);
    void readOptions(GP::Stream& stream);
    void writeOptions(GP::Stream& stream) const;
    void drawEditing(UIA::Picture& picture, const DETAIL::EditFont& font);

    DETAIL::ValueEditModel m_model;
    DETAIL::TextEditBuffer m_buffer;
    std::string m_strSavedText;
    eEditState m_eState = eIdle;
    DETAIL::EditCaret m_caret;
    bool m_bKeyboardStepping = false;
    bool m_bTextEntry = false;
    bool m_bHasDisabledState = false;
    bool m_bFineDrag = false;
    GP::Point m_dragStart;
    Value m_dragStartValue;
    DETAIL::EditFontChoice m_font;
};

} // namespace QZ::XGL
