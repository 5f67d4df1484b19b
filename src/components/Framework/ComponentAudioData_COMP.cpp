#include "src/components/Framework/ComponentAudioData_COMP.h"

namespace QZ::VANE::COMP {

void ComponentAudioData::switchOnOff(bool on, uint32_t fadeLength)
{
    if (isOn() == on)
        return;
    setOn(on);
    const uint32_t counter = getFadeCounter();
    // A counter above the length (the sample rate dropped during the fade)
    // is taken as the length itself, so the result stays within 0..length.
    setFadeCounter(counter == 0 ? fadeLength : fadeLength - (counter < fadeLength ? counter : fadeLength));
}

} // namespace QZ::VANE::COMP
