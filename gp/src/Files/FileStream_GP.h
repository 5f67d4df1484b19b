// A typed stream together with its own file storage: the usual local object
// for reading or writing a file. Destroying it closes the file.
#pragma once

#include "gp/src/Common/Stream_GP.h"
#include "gp/src/Files/FileStorage_GP.h"

namespace QZ::GP {

class FileStream : public Stream {
public:
    FileStream();
    ~FileStream() override;

    bool open(const FileName& name, IStorage::eAccessMode mode) { return m_storage.open(name, mode); }
    int flush() { return m_storage.flush(); }
    bool close() { return m_storage.close(); }
    void discard() { m_storage.discard(); }

    FileStorage& getFileStorage() { return m_storage; }

private:
    FileStorage m_storage;
};

} // namespace QZ::GP
