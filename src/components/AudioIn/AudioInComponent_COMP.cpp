#include "src/components/AudioIn/AudioInComponent_COMP.h"

#include "gp/src/Common/Registry_GP.h"
#include "src/components/AudioIn/AudioInComponentAU_COMP.h"

namespace QZ::VANE::COMP {

AudioInComponent::AudioInComponent()
{
    initViewMode(eMid);
    storeViewMode();
}

ComponentAudio* AudioInComponent::createAudio() { return new AudioInComponentAU(); }

uint32_t AudioInComponent::getMidUIID() const
{
    using QZ::GP::Registry;
    int usb = 1;
    if (Registry::isInitialised())
        Registry::get("Stompdesk2", 1, usb, Registry::eGetApplicationThenShared);
    return usb != 0 ? 246 : 10;
}

} // namespace QZ::VANE::COMP
