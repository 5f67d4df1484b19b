// A toolkit control T with a hint text that its panel or form code sets:
// the hint shows that text, a control with an empty text shows none, and a
// press shows no hint (no value hint).
#pragma once

#include "src/gui/Controls/HintBase_GUI.h"

#include <string>

namespace QZ::VANE::GUI {

template <class T>
class HintTextBase : public HintBase<T> {
public:
    void setHintText(const std::string& text) { m_strHintText = text; }
    const std::string& getHintTextString() const { return m_strHintText; }

    bool getHintText(std::string& text) override
    {
        text = m_strHintText;
        return canShowHint();
    }
    bool canShowHint() const override { return !m_strHintText.empty(); }
    bool getValueHintEnabled() const override { return false; }

private:
    std::string m_strHintText;
};

} // namespace QZ::VANE::GUI
