// A toolkit control T with a hint text that its panel or form code sets:
// the hint shows that text, a control with an empty text shows none, and a
// press shows no hint (no value hint). A control that is also bound to a
// parameter (a capsule poller: switches and lamps) tells the parameter's
// name and value, after the text on a line of its own, as a knob does.
#pragma once

#include "src/gui/Controls/CapsulePoller_GUI.h"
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
        const std::string value = boundPoller() != nullptr ? boundPoller()->getValueHintText() : std::string();
        text = m_strHintText.empty() || value.empty() ? m_strHintText + value : m_strHintText + "\n" + value;
        return canShowHint();
    }
    bool canShowHint() const override
    {
        return !m_strHintText.empty() || (boundPoller() != nullptr && this->getHintEnabled());
    }
    bool getValueHintEnabled() const override { return false; }

private:
    const CapsulePoller* boundPoller() const
    {
        const auto* poller = dynamic_cast<const CapsulePoller*>(this);
        return poller != nullptr && poller->hasParameter() ? poller : nullptr;
    }

    std::string m_strHintText;
};

} // namespace QZ::VANE::GUI
