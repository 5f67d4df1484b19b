// The role the calling thread plays for the plug-in while it runs a piece of
// an instance's work: the audio thread inside a render, the event thread
// while it handles controller events. Each thread keeps its own role
// (thread-local), so nothing is shared: code that reports to the host asks
// which thread it runs on without reading another thread's record.
#pragma once

#include "ab/src/InstrumentTypes_AB.h"
#include "gp/src/Common/ScopedValue_GP.h"

namespace QZ::AB {

class ThreadRole {
public:
    // The calling thread's role: eThreadOther outside every Scope.
    static eThread current() { return t_eRole; }

    // Gives the calling thread a role while it lives; the previous one comes
    // back at its end (scopes nest).
    class Scope {
    public:
        explicit Scope(eThread role) : m_aRole(callersSlot(), role) {}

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

        GP::ScopedValue<eThread> m_aRole;
    };

private:
    static inline thread_local eThread t_eRole = eThreadOther;
};

} // namespace QZ::AB
