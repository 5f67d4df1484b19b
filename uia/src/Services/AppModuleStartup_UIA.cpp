/*
 * Passes the start-up calls on to the current module, which is looked up anew each time; without
 * one they do nothing and init answers false. Glue either calls init, messageLoop and deInit in
 * turn, or run for the whole life.
 */
#include "uia/src/Services/AppModuleStartup_UIA.h"

#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Services/AppModule_UIA.h"

namespace QZ::UIA::DETAIL {

void AppModuleStartup::setOSInst(void* bundle)
{
    if (AppModule* module = AppModule::getCurrentModule())
        module->setOSInst(bundle);
}

bool AppModuleStartup::init()
{
    AppModule* module = AppModule::getCurrentModule();
    return module && module->create();
}

void AppModuleStartup::deInit()
{
    if (AppModule* module = AppModule::getCurrentModule())
        module->destroy();
}

void AppModuleStartup::messageLoop()
{
    AppModule* module = AppModule::getCurrentModule();
    if (module && module->isApplicationAttached())
        module->getApplication()->run();
}

void AppModuleStartup::run()
{
    AppModule* module = AppModule::getCurrentModule();
    if (!module)
        return;
    if (module->create() && module->isApplicationAttached())
        module->getApplication()->run();
    // Also reached when create failed, so the module's deInit can undo a partial init.
    module->destroy();
}

} // namespace QZ::UIA::DETAIL
