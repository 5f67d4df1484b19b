/*
 * Creates a new audio object or panel on each call, with one panel class serving every view; the
 * component starts hidden.
 */
#include "src/components/Stompdesk2/Stompdesk2_COMP.h"

#include "src/components/Stompdesk2/Stompdesk2MidUI_COMP.h"

#include "src/components/Stompdesk2/Stompdesk2Audio_COMP.h"

namespace QZ::VANE::COMP {

Stompdesk2::Stompdesk2() { setComponentVisible(false); }

ComponentAudio* Stompdesk2::createAudio() { return new Stompdesk2Audio(); }

ComponentUI* Stompdesk2::createSmallUI() { return new Stompdesk2MidUI(); }

} // namespace QZ::VANE::COMP
