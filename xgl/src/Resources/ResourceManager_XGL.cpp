#include "xgl/src/Resources/ResourceManager_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Services/AppModule_UIA.h"

namespace QZ::XGL {

GP::Stream* ResourceManager::getResource(uint32_t id, const char* type) const
{
    UIA::AppModule* module = UIA::AppModule::getCurrentModule();
    return module ? module->getResource(id, type, GP::Endian::eLittleEndian) : nullptr;
}

} // namespace QZ::XGL
