#include "ab/src/SessionFiles_AB.h"

#include "ab/src/InterfaceBase_AB.h"

namespace QZ::AB {

namespace {

// The session files of the host state call running on this thread.
thread_local SessionFiles* t_pStateCall = nullptr;
// What the state call running on this thread has told the user of.
thread_local std::set<std::string>* t_pToldInCall = nullptr;
// The user's settings this thread saves or reads (nested scopes counted).
thread_local int t_iUserSettings = 0;

} // namespace

SessionFiles* SessionFiles::of(InterfaceBase* host) { return dynamic_cast<SessionFiles*>(host); }

SessionFiles* SessionFiles::ofStateCall() { return t_pStateCall; }

SessionFiles::StateCall::StateCall(SessionFiles* files) : m_pPrevious(t_pStateCall), m_pPreviousTold(t_pToldInCall)
{
    t_pStateCall = files;
    t_pToldInCall = &m_aTold;
}

SessionFiles::StateCall::~StateCall()
{
    t_pStateCall = m_pPrevious;
    t_pToldInCall = m_pPreviousTold;
}

bool SessionFiles::tellOncePerCall(const std::string& what)
{
    return t_pToldInCall == nullptr || t_pToldInCall->insert(what).second;
}

SessionFiles::UserSettings::UserSettings() { ++t_iUserSettings; }

SessionFiles::UserSettings::~UserSettings() { --t_iUserSettings; }

bool SessionFiles::inUserSettings() { return t_iUserSettings > 0; }

} // namespace QZ::AB
