// A plain menu row with a text.
#pragma once

#include "xgl/src/Detail/MenuEntry_XGL.h"

#include <string>
#include <utility>

namespace QZ::XGL::DETAIL {

// Keeps its own copy of the row's text. Derived rows reuse the text handling and override
// getMenuEntryType, which is how a caller tells the kinds of row apart.
class CommonMenuEntry : public MenuEntry {
public:
    CommonMenuEntry() = default;
    explicit CommonMenuEntry(std::string text) : m_strText(std::move(text)) {}
    int32_t getMenuEntryType() const override { return eMenuEntryCommon; }

    const std::string& getText() const { return m_strText; }
    void setText(const std::string& text) { m_strText = text; }

private:
    std::string m_strText;
};

} // namespace QZ::XGL::DETAIL
