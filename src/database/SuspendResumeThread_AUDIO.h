// The audio rack's background worker: waits for a wake-up and then runs the
// rack's background work (the tape decks' file work) away from the audio
// thread.
#pragma once

#include "gp/src/Common/HEvent_GP.h"
#include "gp/src/Common/Thread_GP.h"

#include <atomic>

namespace QZ::VANE::AUDIO {

class Rack;

class SuspendResumeThread : public QZ::GP::Thread {
public:
    explicit SuspendResumeThread(Rack* rack);
    ~SuspendResumeThread() override;

    // Starts the thread unless it runs; false when it could not be started.
    bool init();
    void run() override;
    // Asks the thread to stop, wakes it and waits for its end.
    void deInit();
    // Wakes the thread for one run of the rack's background work.
    void wake() { m_aWakeEvent.signal(); }

private:
    Rack* m_pRack;
    std::atomic<bool> m_bQuit{false};
    QZ::GP::HEvent m_aWakeEvent;
};

} // namespace QZ::VANE::AUDIO
