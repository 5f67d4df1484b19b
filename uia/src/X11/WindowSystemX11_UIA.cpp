#include "uia/src/X11/WindowSystemX11_UIA.h"

namespace QZ::UIA::DETAIL {

std::unique_ptr<WindowSystem> WindowSystemX11::open(const char*)
{
    return nullptr;
}

} // namespace QZ::UIA::DETAIL
