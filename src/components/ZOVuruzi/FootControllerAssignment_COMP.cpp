/*
 * Resolves a foot-controller control to the texts its panel shows, in two steps: from the hardware
 * fingerprint to the abstract controller, then to the parameter listening to that controller.
 */
#include "src/components/ZOVuruzi/FootControllerAssignment_COMP.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/AbstractEvent_AUDIO.h"
#include "src/database/RemoteControlDatabase_DB.h"

namespace QZ::VANE::COMP {

FootControllerAssignment FootControllerAssignment::of(QZ::VANE::DB::RemoteControlDatabase& remote,
                                                      QZ::VANE::AUDIO::Event::RealEventFingerprint control)
{
    FootControllerAssignment shown;
    const QZ::VANE::DB::AbstractFingerprint abstract = remote.getAELayer().getAssignment(control);
    // An unmapped control returns the defaults: empty texts and presetOrBank false.
    if (abstract == QZ::VANE::DB::kNoAbstractFingerprint)
        return shown;
    shown.controller = remote.getAELayer().getName(abstract);
    shown.presetOrBank = QZ::VANE::AUDIO::AbstractEvent::isPresetOrBankSelector(abstract);
    if (ParameterBase* parameter = remote.findEventListener(abstract)) {
        // A parameter without a component still shows its own name.
        if (const Component* owner = parameter->getComponent())
            shown.component = owner->getComponentName();
        // A std::string must not be assigned a null pointer, so a missing display name becomes
        // empty text.
        shown.parameter = parameter->getDisplayName() ? parameter->getDisplayName() : "";
    }
    return shown;
}

} // namespace QZ::VANE::COMP
