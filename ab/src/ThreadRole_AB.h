// The role the calling thread plays for the plug-in while it runs a piece of
// an instance's work: the audio thread inside a render, the event thread
// while it handles controller events. Each thread keeps its own role
// (thread-local), so nothing is shared: code that reports to the host asks
// which thread it runs on without reading another thread's record.
#pragma once

#include "ab/src/InstrumentTypes_AB.h"

namespace QZ::AB {

class ThreadRole {
public:
    // The calling thread's role: eThreadOther outside every Scope.
    static eThread current() { return t_eRole; }

    // Gives the calling thread a role while it lives; the previous one comes
    // back at its end (scopes nest). The scope keeps the thread's slot, so
    // the thread-local is looked up once (in a plug-in that is a call into
    // the loader), not again at the end.
    class Scope {
    public:
        explicit Scope(eThread role) : m_rSlot(callersSlot()), m_ePrevious(m_rSlot) { m_rSlot = role; }
        ~Scope() { m_rSlot = m_ePrevious; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        // The calling thread's slot as an address the compiler keeps: left to
        // itself it computes a thread-local's address anew where it is used
        // (one more call into the loader at the scope's end).
        static eThread& callersSlot()
        {
            eThread* slot = &t_eRole;
            asm("" : "+r"(slot));
            return *slot;
        }

        eThread& m_rSlot; // the constructing thread's: a scope never leaves its thread
        eThread m_ePrevious;
    };

private:
    static inline thread_local eThread t_eRole = eThreadOther;
};

} // namespace QZ::AB
