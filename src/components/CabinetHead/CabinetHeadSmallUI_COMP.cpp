/*
 * Collects the kernel's output peaks for both head panels; this one throws the values away, since
 * reading them is what resets the kernel.
 */
#include "src/components/CabinetHead/CabinetHeadSmallUI_COMP.h"

#include "src/components/CabinetHead/CabinetHeadAudioData_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

namespace QZ::VANE::COMP {

const tPanelTable CabinetHeadSmallUI::c_aTable = {33, {23, 16, -1, -1, 1, 9, 37, -1}, nullptr, 0};

bool CabinetHeadSmallUI::readPeaks(const ComponentUI& panel, float& left, float& right)
{
    left = 0.0f;
    right = 0.0f;
    AUDIO::RackBlocker blocker;
    // The cast is unchecked, so the panel passed in must belong to a cabinet head.
    auto* data = static_cast<CabinetHeadAudioData*>(panel.getAudioData(blocker));
    if (data == nullptr)
        return false;
    data->getKernel().displayVolume(&left, &right);
    return true;
}

bool CabinetHeadSmallUI::onTimer(unsigned int)
{
    float left = 0.0f;
    float right = 0.0f;
    readPeaks(*this, left, right);
    return true;
}

} // namespace QZ::VANE::COMP
