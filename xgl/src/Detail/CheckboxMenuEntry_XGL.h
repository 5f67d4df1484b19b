// A row with a check box in front of its text.
#pragma once

#include "xgl/src/Detail/CommonMenuEntry_XGL.h"

namespace QZ::XGL::DETAIL {

class CheckboxMenuEntry : public CommonMenuEntry {
public:
    using CommonMenuEntry::CommonMenuEntry;
    CheckboxMenuEntry(std::string text, bool checked) : CommonMenuEntry(std::move(text)), m_bChecked(checked) {}
    int32_t getMenuEntryType() const override { return eMenuEntryCheckbox; }

    bool isChecked() const { return m_bChecked; }
    void setChecked(bool checked) { m_bChecked = checked; }

private:
    bool m_bChecked = false;
};

} // namespace QZ::XGL::DETAIL
