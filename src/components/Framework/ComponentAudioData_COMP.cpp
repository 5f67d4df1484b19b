#include "src/components/Framework/ComponentAudioData_COMP.h"

#include "dsp/src/TimeInfoManager_DSP.h"
#include "src/components/Framework/DatabaseLink_COMP.h"

namespace QZ::VANE::COMP {

void ComponentAudioData::noteTimeStateChanged()
{
    if (DatabaseLink* link = DatabaseLink::of(getDatabasePtr()))
        if (QZ::DSP::TimeInfoManager* manager = link->getTimeInfoManager())
            manager->noteListenersChanged();
}

void ComponentAudioData::switchOnOff(bool on, uint32_t fadeLength)
{
    if (isOn() == on)
        return;
    setOn(on);
    // The audio thread may count the fade down meanwhile; retry until the
    // reversal is based on the counter it replaces. A counter above the
    // length (the sample rate dropped during the fade) is taken as the length
    // itself, so the result stays within 0..length.
    uint32_t counter = getFadeCounter();
    for (;;) {
        const uint32_t reversed = counter == 0 ? fadeLength : fadeLength - (counter < fadeLength ? counter : fadeLength);
        if (replaceFadeCounter(counter, reversed))
            return;
        counter = getFadeCounter();
    }
}

} // namespace QZ::VANE::COMP
