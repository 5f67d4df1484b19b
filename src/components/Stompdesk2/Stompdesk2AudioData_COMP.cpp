/*
 * Forwards foot-controller access from the audio data to the interface that the database holds.
 * The interface is looked up on each call and not stored, so it may be absent at any time. Setters
 * then do nothing, and getters report off or 0.
 */
#include "src/components/Stompdesk2/Stompdesk2AudioData_COMP.h"

#include "src/Products/Korvane/TargetInfo_DB.h"
#include "src/components/Stompdesk2/Stompdesk2Interface_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"

namespace QZ::VANE::COMP {

Stompdesk2Interface* Stompdesk2AudioData::getInterface() const
{
    const DB::Database* database = getDatabasePtr();
    return database != nullptr ? database->getStompdesk2Interface() : nullptr;
}

void Stompdesk2AudioData::setSwitch(int control, bool on)
{
    // The interface works with floats, so a switch travels as 1 or 0 and is read back against 0.5.
    if (Stompdesk2Interface* i = getInterface())
        i->onHardwareStateChanged(control, on ? 1.0f : 0.0f);
}

bool Stompdesk2AudioData::getSwitch(int control) const
{
    const Stompdesk2Interface* i = getInterface();
    return i != nullptr && i->getControlValue(control) > 0.5f;
}

bool Stompdesk2AudioData::getLED(int control) const
{
    const Stompdesk2Interface* i = getInterface();
    return i != nullptr && i->getDisplay(control) > 0.5f;
}

void Stompdesk2AudioData::setPedal(float v)
{
    if (Stompdesk2Interface* i = getInterface())
        i->setPedalValue(v);
}

float Stompdesk2AudioData::getPedal() const
{
    const Stompdesk2Interface* i = getInterface();
    return i != nullptr ? i->getControlValue(Stompdesk2Interface::ePedal) : 0.0f;
}

void Stompdesk2AudioData::setInstanceActive(bool active)
{
    Stompdesk2Interface* i = getInterface();
    if (i == nullptr)
        return;
    // In a plug-in the state passes only when the sound's rack reports a Stompdesk 2; standalone
    // skips this test. The database pointer needs no check here, as getInterface() just got the
    // interface from it.
    if (DB::TargetInfo::isPlugIn()) {
        const DB::Database* database = getDatabasePtr();
        const DB::SoundDatabase* sound = database->getSoundDatabase();
        if (sound == nullptr || sound->getRack() == nullptr || sound->getRack()->getStompdesk2(true) == nullptr)
            return;
    }
    i->setActive(active);
}

bool Stompdesk2AudioData::getInstanceActive() const
{
    const Stompdesk2Interface* i = getInterface();
    return i != nullptr && i->isActive();
}

} // namespace QZ::VANE::COMP
