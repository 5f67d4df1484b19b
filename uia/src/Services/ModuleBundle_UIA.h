// A code bundle as the application module sees it: a folder (the LV2
// bundle korvane.lv2/, or a bundle loaded at run time) with its shared
// library and its resources. Bundle handles handed to OSModule are
// pointers to these objects. The resources of a bundle are served from
// <folder>/Resources/<TYPE>/<id>; the program's own install folder also
// serves the compiled-in version record ('vers' 1).
#pragma once

#include "platform/resources/ResourceMapImplPosix.h"

#include <string>

namespace QZ::UIA::DETAIL {

class ModuleBundle {
public:
    // The running program's install folder; its code is already loaded.
    static ModuleBundle* openInstallFolder(const std::string& folder);
    // A bundle folder whose code is the shared library named after the
    // folder (x.bundle/x.so), loaded now with lazy symbol binding. Null when
    // the folder or the library is missing or does not load.
    static ModuleBundle* load(const std::string& folder);

    ~ModuleBundle();
    ModuleBundle(const ModuleBundle&) = delete;
    ModuleBundle& operator=(const ModuleBundle&) = delete;

    const std::string& getFolder() const { return m_strFolder; }
    // The exported symbol of the bundle's code; for the install folder,
    // any symbol of the running program. Null when there is none.
    void* getSymbol(const char* name) const;

private:
    ModuleBundle(const std::string& folder, void* library);

    std::string m_strFolder;
    void* m_pLibrary; // null for the install folder
    GP::ResourceMapImplPosix m_resources;
};

} // namespace QZ::UIA::DETAIL
