// A separator line: no text, never highlighted, never chosen.
#pragma once

#include "xgl/src/Detail/MenuEntry_XGL.h"

namespace QZ::XGL::DETAIL {

class SeparatorMenuEntry : public MenuEntry {
public:
    SeparatorMenuEntry()
    {
        setEnabled(false);
        setSelectable(false);
    }
    int32_t getMenuEntryType() const override { return eMenuEntrySeparator; }
};

} // namespace QZ::XGL::DETAIL
