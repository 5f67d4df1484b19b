/*
 * Starts the application object in order, title first because the processor check's message quotes
 * it, and takes it down in reverse.
 */
#include "src/Products/Korvane/KorvaneAppKV_APP.h"

namespace QZ::VANE::APP {

bool KorvaneAppKV::init()
{
    setApplicationTitle(kTitle);
    UIA::Application::init();
    // Without the skin the instances run without an editor.
    initResources();
    // Only this check decides the result; the two earlier steps' answers are dropped.
    return KorvaneAppBase::init();
}

void KorvaneAppKV::deInit(bool initSucceeded)
{
    KorvaneAppBase::deInit(initSucceeded);
    deInitResources();
    UIA::Application::deInit(initSucceeded);
}

bool KorvaneAppKV::onEvent(uint32_t event, UIA::EventData* data)
{
    if (KorvaneAppBase::onEvent(event, data))
        return true;
    return App::onEvent(event, data);
}

} // namespace QZ::VANE::APP
