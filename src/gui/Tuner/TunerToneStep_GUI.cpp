/*
 * Builds an undo record for a parameter edit and hands it to the rack, so the value is changed by
 * the record and not written here.
 */
#include "src/gui/Tuner/TunerToneStep_GUI.h"

#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/database/Rack_DB.h"
#include "src/gui/Controls/CapsulePoller_GUI.h"
#include "src/gui/Controls/ParameterUndoRecord_GUI.h"

#include <algorithm>

namespace QZ::VANE::GUI {

bool TunerToneStep::step(QZ::VANE::COMP::Component* tuner, int step)
{
    QZ::VANE::COMP::ParameterBase* pitch =
        tuner != nullptr && tuner->getAudio() != nullptr ? tuner->getAudio()->findParameterByName("Tone Pitch") : nullptr;
    if (pitch == nullptr || tuner->getRack() == nullptr)
        return false;
    int value = 0;
    pitch->getValue(value);
    // The result is limited before the record is built: 126 and a step of 5 give 127, 3 and -5
    // give 0.
    const int stepped = std::clamp(value + step, 0, 127);
    tuner->getRack()->addTheCommand(
        new ParameterUndoRecord<int>(pitch, stepped, CapsulePoller::makeRecordName(pitch)), eRackParameterEdit);
    return true;
}

} // namespace QZ::VANE::GUI
