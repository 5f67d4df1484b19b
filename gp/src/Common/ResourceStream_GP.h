// A typed stream together with its own resource storage.
#pragma once

#include "gp/src/Common/ResourceStorage_GP.h"
#include "gp/src/Common/Stream_GP.h"

namespace QZ::GP {

class ResourceStream : public Stream {
public:
    ResourceStream();
    ~ResourceStream() override;

    bool init(void* bundle, unsigned int id, const char* type);
    void deInit();

    ResourceStorage& getResourceStorage() { return m_storage; }

private:
    ResourceStorage m_storage;
};

} // namespace QZ::GP
