// A row that opens a sub-menu: its node's children are the sub-menu's rows.
#pragma once

#include "xgl/src/Detail/CommonMenuEntry_XGL.h"

namespace QZ::XGL::DETAIL {

class SubMenuMenuEntry : public CommonMenuEntry {
public:
    using CommonMenuEntry::CommonMenuEntry;
    int32_t getMenuEntryType() const override { return eMenuEntrySubMenu; }
};

} // namespace QZ::XGL::DETAIL
