#pragma once

#include "uia/src/Services/WindowSystem_UIA.h"

#include <memory>

namespace QZ::UIA::DETAIL {

class WindowSystemX11 {
public:
    static std::unique_ptr<WindowSystem> open(const char* displayName);
};

} // namespace QZ::UIA::DETAIL
