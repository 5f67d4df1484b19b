/*
 * Creates Audio In's audio unit and panels, and picks the mid form by the foot controller
 * preference. The preference is read anew on each call.
 */
#include "src/components/AudioIn/AudioInComponent_COMP.h"

#include "gp/src/Common/Registry_GP.h"
#include "src/components/AudioIn/AudioInCompMidUI_COMP.h"
#include "src/components/AudioIn/AudioInCompSmallUI_COMP.h"
#include "src/components/AudioIn/AudioInComponentAU_COMP.h"

namespace QZ::VANE::COMP {

AudioInComponent::AudioInComponent()
{
    initViewMode(eMid);
    storeViewMode();
}

ComponentAudio* AudioInComponent::createAudio() { return new AudioInComponentAU(); }

ComponentUI* AudioInComponent::createSmallUI() { return new AudioInCompSmallUI(); }
ComponentUI* AudioInComponent::createMidUI() { return new AudioInCompMidUI(); }

bool AudioInComponent::usesUSBController()
{
    using QZ::GP::Registry;
    // Stays 1 when the registry is not initialised, so the USB controller is then assumed.
    int usb = 1;
    if (Registry::isInitialised())
        Registry::get("Stompdesk2", 1, usb, Registry::eGetApplicationThenShared);
    return usb != 0;
}

// The mid panel asks the same function, which keeps its controls in step with the form.
uint32_t AudioInComponent::getMidUIID() const { return usesUSBController() ? 246 : 10; }

} // namespace QZ::VANE::COMP
