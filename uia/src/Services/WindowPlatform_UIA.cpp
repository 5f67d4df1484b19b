/*
 * Holds the single process-wide pointer to the installed window system, null until one is set.
 */
#include "uia/src/Services/WindowPlatform_UIA.h"

namespace QZ::UIA::DETAIL {

WindowPlatform* WindowPlatform::s_pPlatform = nullptr;

} // namespace QZ::UIA::DETAIL
