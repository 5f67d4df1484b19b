/*
 * Looks records up in the current application module and notes each failed lookup in a set shared
 * by the whole process, which grows until it is cleared.
 */
#include "xgl/src/Resources/ResourceSource_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "xgl/src/Resources/ResourceManagerBase_XGL.h"
#include "xgl/src/Resources/ResourceRef_XGL.h"

namespace QZ::XGL::DETAIL {

uint32_t ResourceManagerStatic::s_uResourceImportOffset = 0;
uint32_t ResourceRefBase::s_uResourceImportOffset = 0;

namespace {
ResourceMisses s_resourceMisses;
} // namespace

std::unique_ptr<GP::Stream> openResource(uint32_t id, const char* type)
{
    UIA::AppModule* module = UIA::AppModule::getCurrentModule();
    std::unique_ptr<GP::Stream> stream(module ? module->getResource(id, type, GP::Endian::eLittleEndian) : nullptr);
    // A null type cannot become the set's std::string key, so it is not noted; a repeated miss is
    // kept once.
    if (!stream && type)
        s_resourceMisses.emplace(type, id);
    return stream;
}

const ResourceMisses& getResourceMisses() { return s_resourceMisses; }

void clearResourceMisses() { s_resourceMisses.clear(); }

} // namespace QZ::XGL::DETAIL
