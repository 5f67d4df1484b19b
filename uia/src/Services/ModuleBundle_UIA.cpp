#include "uia/src/Services/ModuleBundle_UIA.h"

#include "uia/src/Events/FourCC_UIA.h"
#include "uia/src/Services/DynamicLibrary_UIA.h"

#include <cstring>
#include <filesystem>

#include <dlfcn.h>

namespace QZ::UIA::DETAIL {

namespace {

// The program's version: major 1, minor 0, bug fix 0, a final release.
constexpr uint8_t kMajorVersion = 0x01;      // binary-coded decimal
constexpr uint8_t kMinorAndBugFix = 0x00;    // minor in the high nibble
constexpr uint8_t kFinalStage = 0x80;
constexpr const char* kShortVersion = "1.0.0";
constexpr const char* kLongVersion = "1.0.0, Korvane";

void appendPascal(GP::ResourceMapImplPosix::Bytes& out, const char* text)
{
    const size_t length = std::strlen(text);
    out.push_back(uint8_t(length));
    out.insert(out.end(), text, text + length);
}

// The version record: major, minor and bug fix, stage, pre-release number,
// a 16-bit region code, then the short and the long version string, each
// with a length byte.
GP::ResourceMapImplPosix::Bytes programVersionRecord()
{
    GP::ResourceMapImplPosix::Bytes record = {kMajorVersion, kMinorAndBugFix, kFinalStage, 0, 0, 0};
    appendPascal(record, kShortVersion);
    appendPascal(record, kLongVersion);
    return record;
}

std::string resourcesOf(const std::string& folder)
{
    return (std::filesystem::path(folder) / "Resources").string();
}

} // namespace

ModuleBundle::ModuleBundle(const std::string& folder, void* library)
    : m_strFolder(folder), m_pLibrary(library), m_resources(resourcesOf(folder))
{
    GP::ResourceMapImplPosix::registerMap(this, &m_resources);
}

ModuleBundle::~ModuleBundle()
{
    GP::ResourceMapImplPosix::unregisterMap(&m_resources);
    if (m_pLibrary)
        UnloadDLL(m_pLibrary);
}

ModuleBundle* ModuleBundle::openInstallFolder(const std::string& folder)
{
    auto* bundle = new ModuleBundle(folder, nullptr);
    bundle->m_resources.add(fourCC("vers"), 1, programVersionRecord());
    return bundle;
}

ModuleBundle* ModuleBundle::load(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path dir(folder);
    if (!fs::is_directory(dir, error))
        return nullptr;
    const fs::path code = dir / (dir.filename().stem().string() + ".so");
    void* library = fs::is_regular_file(code, error) ? LoadDLL(code.string()) : nullptr;
    return library ? new ModuleBundle(folder, library) : nullptr;
}

void* ModuleBundle::getSymbol(const char* name) const
{
    return GetProcAddress(m_pLibrary ? m_pLibrary : RTLD_DEFAULT, name);
}

} // namespace QZ::UIA::DETAIL
