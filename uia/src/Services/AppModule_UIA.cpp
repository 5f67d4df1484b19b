/*
 * Ties the current module to its bundle, its application and a linked list of loaded modules.
 * create() makes the module its own root before init() runs, and destroy() undoes this after
 * deInit(). The application is recorded twice: in the root, where getApplication() looks, and in
 * the module that attached it, which is the one that can detach it. Without a root,
 * getApplication() answers null.
 */
#include "uia/src/Services/AppModule_UIA.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Common/ResourceStream_GP.h"
#include "platform/desktop/DesktopLaunchPosix.h"
#include "platform/resources/ResourceMapImplPosix.h"
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Services/ModuleBundle_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"

#include <memory>
#include <string>

namespace QZ::UIA {

AppModule* AppModule::s_pCurrent = nullptr;

AppModule::AppModule()
{
    // A module constructed while another is current leaves that one in place, and its destructor
    // then leaves the pointer alone too.
    if (!s_pCurrent)
        s_pCurrent = this;
}

AppModule::~AppModule()
{
    if (isApplicationAttached() && m_pAttachedApplication)
        destroyApplication();
    reset();
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
}

void AppModule::setOSInst(void* bundle)
{
    if (bundle)
        OSModule::create(bundle, GP::FileName());
    else
        reset();
}

bool AppModule::create()
{
    // A repeated create() keeps the root and the list of loaded modules, and only runs init()
    // again.
    if (!m_pRoot) {
        m_pRoot = this;
        m_pFirstModule = m_pLastModule = this;
        m_pPrev = m_pNext = nullptr;
    }
    m_bInitResult = init();
    return m_bInitResult;
}

void AppModule::destroy()
{
    // Passes on the result of the last create(), or false if it never ran.
    deInit(m_bInitResult);
    if (!s_theResourceMap.isEmpty())
        s_theResourceMap.clear();
    // Each assignment below picks its target: the neighbour's link, or the list's end where there
    // is no neighbour. With this module alone in the list, both ends become null.
    if (m_pRoot == this) {
        (m_pPrev ? m_pPrev->m_pNext : m_pFirstModule) = m_pNext;
        (m_pNext ? m_pNext->m_pPrev : m_pLastModule) = m_pPrev;
        m_pPrev = m_pNext = nullptr;
        m_pRoot = nullptr;
    }
}

bool AppModule::attachApplication(Application* app)
{
    // Before create() there is no root, so the module itself stands in and holds the slot.
    AppModule* root = m_pRoot ? m_pRoot : this;
    if (!app || root->m_pApplication || m_pAttachedApplication)
        return false;
    // All links are set before init() runs, so the application can already use its module there.
    // They stay set when init() fails.
    root->m_pApplication = app;
    m_pAttachedApplication = app;
    app->m_pModule = this;
    const bool ok = app->init();
    if (!ok)
        app->deInit(false);
    return ok;
}

Application* AppModule::detachApplication()
{
    AppModule* root = m_pRoot ? m_pRoot : this;
    Application* app = m_pAttachedApplication;
    if (!app || !root->m_pApplication)
        return nullptr;
    // Runs while the links still stand, so the application can reach its module during clean-up.
    // The argument is the module's init result, not the application's own.
    app->deInit(m_bInitResult);
    app->m_pModule = nullptr;
    root->m_pApplication = nullptr;
    m_pAttachedApplication = nullptr;
    return app;
}

void AppModule::destroyApplication()
{
    // With nothing attached this deletes null, which does nothing.
    delete detachApplication();
}

Application* AppModule::getApplication() const
{
    return m_pRoot ? m_pRoot->m_pApplication : nullptr;
}

bool AppModule::isApplicationAttached() const
{
    return getApplication() != nullptr;
}

Application** AppModule::getApplicationVar()
{
    return m_pRoot ? &m_pRoot->m_pApplication : nullptr;
}

bool AppModule::registerResourceContainer(const char* name)
{
    return s_theResourceMap.addResourcesFromContainer(name);
}

GP::Stream* AppModule::getResource(uint32_t id, const char* type, GP::Endian::eByteOrder order)
{
    if (!s_theResourceMap.isEmpty()) {
        // The resource map wins over the bundle. If no stream can be opened on its record, the
        // search goes on in the bundle as if there were no record.
        const ResourceMap::Bytes* record = s_theResourceMap.find(GP::ResourceMapImplPosix::typeCode(type), id);
        if (record) {
            auto stream = std::make_unique<GP::MemoryStream>();
            // Read only: the map keeps owning the bytes.
            if (stream->init(GP::IStorage::eRead, const_cast<uint8_t*>(record->data()), uint64_t(record->size()))) {
                stream->setByteOrder(order);
                return stream.release();
            }
        }
    }
    auto stream = std::make_unique<GP::ResourceStream>();
    if (!stream->init(m_pBundle, id, type))
        return nullptr;
    stream->setByteOrder(order);
    return stream.release();
}

OSModule* AppModule::loadModule(const GP::FileName& name)
{
    for (OSModule* m = m_pFirstModule; m; m = m->m_pNext) {
        // This module is skipped because unloadModule() ignores it: a use counted here could never
        // be given back.
        if (m != this && m->m_name == name) {
            ++m->m_nUseCount;
            return m;
        }
    }
    DETAIL::ModuleBundle* bundle = DETAIL::ModuleBundle::load(name.getSystemPath(true));
    // Nothing has been allocated or linked yet, so a failed load leaves the list as it was.
    if (!bundle)
        return nullptr;
    auto* module = new OSModule;
    module->create(bundle, name);
    // Appends at the tail; in an empty list the new module becomes the first as well.
    module->m_pPrev = m_pLastModule;
    (m_pLastModule ? m_pLastModule->m_pNext : m_pFirstModule) = module;
    m_pLastModule = module;
    return module;
}

int32_t AppModule::unloadModule(OSModule* module)
{
    if (!module || module == this)
        return 0;
    // A count of 2 drops to 1, which is returned, and the module stays. A count of 1 drops to 0
    // and goes on to be unlinked and deleted, after which the caller's pointer is dead.
    if (--module->m_nUseCount >= 1)
        return module->m_nUseCount;
    (module->m_pPrev ? module->m_pPrev->m_pNext : m_pFirstModule) = module->m_pNext;
    (module->m_pNext ? module->m_pNext->m_pPrev : m_pLastModule) = module->m_pPrev;
    // The bundle pointer is read from the module, so the bundle goes first. The cast fits because
    // loadModule() stored a ModuleBundle there.
    delete static_cast<DETAIL::ModuleBundle*>(module->m_pBundle);
    delete module;
    return 0;
}

bool AppModule::openURL(const char* url)
{
    return openWithDesktop(url, true);
}

bool AppModule::openDoc(const char* path)
{
    return openWithDesktop(path, false);
}

bool AppModule::openWithDesktop(const char* text, bool isURL)
{
    if (!text)
        return false;
    // The application may rewrite the text, so it gets a copy and the caller's string stays
    // unchanged.
    std::string copy = text;
    if (Application* app = getApplication())
        app->preprocessURLorPath(copy, isURL);
    return DETAIL::DesktopLaunchPosix::open(copy);
}

} // namespace QZ::UIA
