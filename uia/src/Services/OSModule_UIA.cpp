/*
 * Keeps a bundle as an untyped pointer and casts it back to ModuleBundle to reach its folder and
 * symbols. Both version queries read the same record through one loader but differ in how far they
 * search. Before create or after reset there is no bundle, so symbol lookups give null while
 * version queries load with a null bundle.
 */
#include "uia/src/Services/OSModule_UIA.h"

#include "gp/src/Files/FileTypeManager_GP.h"
#include "platform/resources/ResourceMapImplPosix.h"
#include "uia/src/Events/FourCC_UIA.h"
#include "uia/src/Services/ModuleBundle_UIA.h"

#include <algorithm>

namespace QZ::UIA {

namespace {

using tBytes = GP::ResourceMapImplPosix::Bytes;

// Offset of the short version string (a length byte and the text) in the
// version record.
constexpr size_t kShortVersionOffset = 6;

bool loadVersionRecord(void* bundle, bool searchFurther, tBytes& out)
{
    const uint32_t type = fourCC("vers");
    if (bundle && GP::ResourceMapImplPosix::load(bundle, type, 1, out))
        return true;
    // With a null bundle this load runs whatever searchFurther says; otherwise it is a fallback
    // the caller must allow.
    return (!bundle || searchFurther) && GP::ResourceMapImplPosix::load(nullptr, type, 1, out);
}

} // namespace

void OSModule::create(void* bundle, const GP::FileName& name)
{
    m_pBundle = bundle;
    m_nUseCount = 1;
    m_name = name;
    if (name.isEmpty() && bundle) {
        GP::FileTypeManager::init();
        m_name.setFullFromSystemObject(static_cast<DETAIL::ModuleBundle*>(bundle)->getFolder(), nullptr, false);
    }
}

void OSModule::reset()
{
    m_pBundle = nullptr;
    m_nUseCount = 0;
    m_name.reset();
}

void* OSModule::getEntryPoint(const char* name) const
{
    return m_pBundle && name ? static_cast<DETAIL::ModuleBundle*>(m_pBundle)->getSymbol(name) : nullptr;
}

uint32_t OSModule::getVersion() const
{
    tBytes record;
    if (!loadVersionRecord(m_pBundle, false, record) || record.size() < 2)
        return 0;
    // Bytes 0x07 and 0x12 give 0x00070012, so versions compare as plain integers.
    return uint32_t(record[0]) * 65536u + record[1];
}

bool OSModule::getVersionInfo(std::string& out) const
{
    tBytes record;
    if (!loadVersionRecord(m_pBundle, true, record) || record.size() <= 5) {
        out += "?.??.???";
        return false;
    }
    std::string text;
    // A record of exactly 6 bytes has no length byte: nothing is appended, yet the answer is true.
    if (record.size() > kShortVersionOffset) {
        // The length is never read beyond the record's end.
        const size_t length = std::min<size_t>(record[kShortVersionOffset], record.size() - kShortVersionOffset - 1);
        text.assign(record.begin() + kShortVersionOffset + 1, record.begin() + kShortVersionOffset + 1 + length);
    }
    // "Release 2.1.4" yields "2.1.4"; a trailing blank yields nothing.
    const size_t blank = text.rfind(' ');
    out += blank == std::string::npos ? text : text.substr(blank + 1);
    return true;
}

} // namespace QZ::UIA
