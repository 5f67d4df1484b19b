// Gives a variable a value while the scope lives and gives it back the value
// it had at the scope's end (scopes nest). For a thread's own variables: the
// scope keeps the variable's address, so a thread-local is looked up once (in
// a plug-in that is a call into the loader), not again at the end; a scope
// never leaves the thread that made it.
#pragma once

namespace QZ::GP {

template <class T>
class ScopedValue {
public:
    ScopedValue(T& slot, T value) : m_rSlot(slot), m_previous(slot) { slot = value; }
    ~ScopedValue() { m_rSlot = m_previous; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& m_rSlot;
    T m_previous;
};

} // namespace QZ::GP
