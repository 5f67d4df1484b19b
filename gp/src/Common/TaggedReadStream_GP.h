// Reads nested tagged chunks: descend into the chunks it knows, read data
// chunks, ascend to skip whatever was not read.
#pragma once

#include "gp/src/Common/TaggedStream_GP.h"

namespace QZ::GP {

class TaggedReadStream : public TaggedStream {
public:
    enum eReadCharConversion : int32_t {
        eNoConversion = 0,
    };

    TaggedReadStream();
    ~TaggedReadStream();

    // Access mode 1 or 3, status 1 or 2; enters the root chunk.
    bool attachStorage(IStorage* storage, bool flag);
    // Leaves the root chunk (every other chunk must have been left) and
    // drops the storage.
    void detachStorage();

    // Enters the next chunk, which must match tag (or anything with the
    // wildcard); returns the tag read, 0 on failure.
    uint32_t descend(uint32_t tag);
    // Leaves the current chunk, skipping what was not read.
    bool ascend();
    // Reads from the current data chunk; reading past its end is an error
    // unless beginUnnecessary made the rest optional, in which case the
    // bytes that remain arrive and false is returned.
    bool read(void* buffer, int32_t count);
    // The text marker byte 1, then count characters.
    bool readChars(char* buffer, int32_t count, eReadCharConversion conversion);
    void beginUnnecessary();

    // Raw read from the storage with the status check.
    int64_t readStorage(void* buffer, int32_t count);

private:
    bool m_optionalRest;
};

} // namespace QZ::GP
