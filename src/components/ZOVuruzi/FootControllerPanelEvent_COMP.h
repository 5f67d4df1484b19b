// A click on a foot-controller panel's switch or pedal, sent as the event
// the hardware would send. The event is queued to the audio class (as the
// keyboard's are) and processed at the end of the next block: the
// user-interface thread never processes controller events itself, whose lock
// could make the audio thread skip a block.
#pragma once

#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"
#include "src/database/Database_DB.h"

namespace QZ::VANE::COMP {

class FootControllerPanelEvent {
public:
    FootControllerPanelEvent() = delete;

    // Queues an Event (a foot-controller event type) for the number and the
    // value; false, and nothing sent, while the database has no audio class.
    template <class Event>
    static bool post(QZ::VANE::DB::Database* database, int number, float value)
    {
        auto* audio = database != nullptr
                          ? dynamic_cast<QZ::VANE::AUDIO::KorvaneAudioClassBase*>(database->getIInstrument())
                          : nullptr;
        if (audio == nullptr)
            return false;
        auto* event = new Event();
        event->setupEvent(number, value);
        audio->enqueueEvent(event);
        return true;
    }
};

} // namespace QZ::VANE::COMP
