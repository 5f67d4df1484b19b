// The "Cabinet" value's stream converter: presets of numbering version 1 had
// no cabinet 8 (the jazz cabinet), so their values above 7 move up by one.
#pragma once

#include "src/components/Cabinet/VersionStreamConverter_COMP.h"

namespace QZ::VANE::COMP {

class CabinetIDStreamConverter : public VersionStreamConverter<int> {
public:
    int streamed2Real(const int& streamed) const override
    {
        return getVersion() == 1 && streamed > 7 ? streamed + 1 : streamed;
    }
};

} // namespace QZ::VANE::COMP
