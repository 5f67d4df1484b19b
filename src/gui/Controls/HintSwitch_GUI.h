// A toolkit switch with a tooltip text that its panel or form code sets;
// skins place it by the class ID "HintSwitch". A press shows no hint.
#pragma once

#include "src/gui/Controls/HintBase_GUI.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

#include <string>

namespace QZ::VANE::GUI {

class HintSwitch : public HintBase<QZ::XGL::SwitchControl> {
public:
    static const char* getClassID() { return "HintSwitch"; }
    static QZ::XGL::Control* createControl() { return new HintSwitch(); }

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
