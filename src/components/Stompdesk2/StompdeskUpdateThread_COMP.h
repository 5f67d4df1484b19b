// The update thread of one Stompdesk 2 interface: runs its update passes
// back to back until stopped.
#pragma once

#include "gp/src/Common/Thread_GP.h"

#include <atomic>

namespace QZ::VANE::COMP {

class Stompdesk2Interface;

class StompdeskUpdateThread : public QZ::GP::Thread {
public:
    explicit StompdeskUpdateThread(Stompdesk2Interface* owner) : m_pInterface(owner) {}
    ~StompdeskUpdateThread() override;

    void init();
    void deInit();
    void run() override;
    bool isStopping() const { return m_bStop.load(); }

private:
    std::atomic<bool> m_bStop{false};
    Stompdesk2Interface* m_pInterface;
};

} // namespace QZ::VANE::COMP
