// A code bundle of the program: the plug-in's own bundle, or a bundle loaded
// at run time. The bundle handle is a DETAIL::ModuleBundle.
#pragma once

#include "gp/src/Files/FileName_GP.h"

#include <cstdint>
#include <string>

namespace QZ::UIA {

class AppModule;

class OSModule {
public:
    OSModule() = default;
    // Releases the name only; the bundle is released by its loader.
    virtual ~OSModule() = default;
    OSModule(const OSModule&) = delete;
    OSModule& operator=(const OSModule&) = delete;

    // Keeps the bundle with use count 1; an empty name is taken from the
    // bundle's folder.
    void create(void* bundle, const GP::FileName& name);
    void reset();

    // The exported function of that name, null when there is none.
    void* getEntryPoint(const char* name) const;
    // From the version record ('vers' 1): major × 65536 + the byte with
    // minor version and bug fix; 0 without a usable record.
    uint32_t getVersion() const;
    // Appends the short version (the part after its last blank) and answers
    // true; without a usable record appends "?.??.???" and answers false.
    bool getVersionInfo(std::string& out) const;

    void* getBundle() const { return m_pBundle; }
    int32_t getUseCount() const { return m_nUseCount; }
    const GP::FileName& getName() const { return m_name; }

protected:
    friend class AppModule; // keeps the list of loaded modules

    OSModule* m_pPrev = nullptr;
    OSModule* m_pNext = nullptr;
    void* m_pBundle = nullptr;
    int32_t m_nUseCount = 0;
    GP::FileName m_name;
};

} // namespace QZ::UIA
