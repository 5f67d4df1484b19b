// The application module: the process's anchor. It holds the program's
// bundle, creates and attaches the application, hands out resources as
// streams (from the resource map first, then from the bundle), loads
// further bundles and opens URLs and documents with the desktop. The
// product derives its module from this class; the first module constructed
// becomes the current one for the rest of the process.
#pragma once

#include "gp/src/Common/Endian_GP.h"
#include "uia/src/Services/OSModule_UIA.h"

#include <cstdint>

namespace QZ::GP {
class Stream;
} // namespace QZ::GP

namespace QZ::UIA {

class Application;

class AppModule : public OSModule {
public:
    AppModule();
    // Deletes an attached application (after its deInit) and resets.
    ~AppModule() override;

    static AppModule* getCurrentModule() { return s_pCurrent; }

    // The product brings up its libraries and its application here.
    virtual bool init() = 0;
    virtual void deInit(bool initSucceeded) = 0;

    // With a bundle: create(bundle, empty name); with null: reset().
    void setOSInst(void* bundle);
    // Becomes its own root and module list the first time, then runs init.
    bool create();
    // Runs deInit, empties the resource map and leaves the module list.
    void destroy();
    bool getInitResult() const { return m_bInitResult; }

    // Refused while an application is attached; otherwise attaches it and
    // runs its init (a failed init is followed by its deInit(false)).
    bool attachApplication(Application* app);
    // The detached application (the caller owns it), after its deInit.
    Application* detachApplication();
    void destroyApplication();
    Application* getApplication() const;
    bool isApplicationAttached() const;
    Application** getApplicationVar();

    // Enters the records of the bundle's resource container <name>.zrc into
    // the process's resource map; false when it is missing or damaged.
    static bool registerResourceContainer(const char* name);

    // A new stream over resource id of the four-character type (the caller
    // deletes it), with the given byte order; null when neither the
    // resource map nor the bundle has it.
    GP::Stream* getResource(uint32_t id, const char* type, GP::Endian::eByteOrder order);

    // Bundles by name: a second load of the same bundle counts up.
    OSModule* loadModule(const GP::FileName& name);
    // The new use count; at 0 the bundle is unloaded and the module deleted.
    int32_t unloadModule(OSModule* module);

    // Hand the text to the desktop (after the application's rewrite);
    // false for null, for a text beginning with '-' and when the desktop's
    // launcher cannot be started.
    bool openURL(const char* url);
    bool openDoc(const char* path);

private:
    bool openWithDesktop(const char* text, bool isURL);

    bool m_bInitResult = false;
    AppModule* m_pRoot = nullptr;
    Application* m_pApplication = nullptr;
    Application* m_pAttachedApplication = nullptr;
    OSModule* m_pFirstModule = nullptr;
    OSModule* m_pLastModule = nullptr;

    static AppModule* s_pCurrent;
};

} // namespace QZ::UIA
