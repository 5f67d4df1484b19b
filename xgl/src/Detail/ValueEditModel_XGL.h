// The number behind a value field: the value with its mode, minimum and
// maximum, the printf-style format and how a value becomes text, how typed
// text becomes a value, and the drag and stepping-key arithmetic. The value
// edit control keeps one and adds the panel, the text editing and the
// events; the model itself draws nothing and sends nothing.
#pragma once

#include "xgl/src/Controls/Value_XGL.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::XGL::DETAIL {

class ValueEditModel {
public:
    enum eSliderMode : int32_t { eSliderModeNone = 0, eSliderModeLinear = 1, eSliderModeLogarithmic = 2 };

    // Window-layer key codes of the stepping keys.
    enum eStepKey : uint32_t {
        eKeyHome = 22,
        eKeyEnd = 23,
        eKeyPageUp = 24,
        eKeyPageDown = 25,
        eKeyUp = 129,
        eKeyDown = 130,
        eKeyPad5 = 149,
    };

    static constexpr size_t kTextSize = 256; // value texts are cut to 255 characters
    static constexpr float kFineDragFactor = 0.2f;

    ValueEditModel() = default;

    eValueMode getValueMode() const { return m_eMode; }
    const Value& getValue() const { return m_value; }
    const Value& getValueMin() const { return m_min; }
    const Value& getValueMax() const { return m_max; }
    const std::string& getValueFormat() const { return m_strFormat; }

    // Clamps `value` into the range by the model's mode and stores it.
    void setValue(const Value& value);
    // The ends take the given value converted into their own mode.
    void setValueMin(const Value& value);
    void setValueMax(const Value& value);
    // Converts the range to the new mode and adjusts the format to it.
    void setValueMode(eValueMode mode);
    // Stores the format adjusted to the mode (see adjustFormat).
    void setValueFormat(const std::string& format);
    // Sets mode, range and format as a record holds them: the mode directly,
    // without converting the range; the format still adjusted to the mode.
    void setFromRecord(eValueMode mode, const Value& min, const Value& max, const std::string& format);
    // The minimum becomes minus the number of texts.
    void setNoteModeAdditionalValueStrings(const std::vector<std::string>& texts);
    const std::vector<std::string>& getNoteModeAdditionalValueStrings() const { return m_collExtraNotes; }

    bool getHideZeroValue() const { return m_bHideZero; }
    void setHideZeroValue(bool hide) { m_bHideZero = hide; }
    bool getShowInvalidValue() const { return m_bShowInvalid; }
    void setShowInvalidValue(bool show) { m_bShowInvalid = show; }
    float getSensitivity() const { return m_fSensitivity; }
    void setSensitivity(float sensitivity) { m_fSensitivity = sensitivity; }
    eSliderMode getSliderMode() const { return m_eSliderMode; }
    void setSliderMode(eSliderMode mode) { m_eSliderMode = mode; }

    // The text of a value in the model's mode; `previous` is kept for modes
    // without a text.
    std::string convertValueToString(const Value& value, const std::string& previous) const;
    // Reads typed text as a value of the model's mode; false when the text
    // is not one. The result is not yet clamped to the range.
    bool parseText(const std::string& text, Value& out) const;
    // The value a vertical drag of dy pixels (up is negative) gives from
    // `start`. A logarithmic drag needs a positive range and start value;
    // otherwise it drags linearly.
    Value dragValue(const Value& start, int32_t dy, bool fine) const;
    // The value a stepping key gives, held in the range; false for keys that
    // do not step.
    bool stepByKey(uint32_t key, float& x) const;

    // Makes a printf-style format fit the mode: the first conversion is made
    // one of the mode's number conversions (or printed literally when it
    // cannot be), length modifiers and '*' are dropped, and every later '%'
    // prints literally, so the formatter sees at most one conversion, of the
    // argument's type.
    static std::string adjustFormat(const std::string& format, eValueMode mode);
    static const char* getNoteName(int32_t note, char* text, size_t size);

private:
    void convertRange(eValueMode from, eValueMode to);

    eValueMode m_eMode = eValueModeFloat;
    Value m_value{0.0f};
    Value m_min{0.0f};
    Value m_max{1.0f};
    std::string m_strFormat = "%g";
    std::vector<std::string> m_collExtraNotes;
    bool m_bHideZero = false;
    bool m_bShowInvalid = false;
    float m_fSensitivity = 0.2f; // per pixel of drag (decades in logarithmic mode)
    eSliderMode m_eSliderMode = eSliderModeLinear;
};

} // namespace QZ::XGL::DETAIL
