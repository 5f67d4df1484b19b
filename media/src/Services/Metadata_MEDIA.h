// A small locked dictionary of named, typed values that every audio stream
// carries: readers store what they learn from a file's tags, users read it
// back by key and type. Keys compare without regard to ASCII letter case.
#pragma once

#include "gp/src/Common/CriticalSection_GP.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::MEDIA {

class Metadata {
public:
    enum tMetaDataType : int32_t {
        eMetaAny = 0, // search pattern only: matches every type
        eMetaFloat = 1,
        eMetaInt = 2,
        eMetaUInt = 3,
        eMetaString = 4, // owned NUL-terminated copy
        eMetaBlock = 5,  // owned copy of nDataSize bytes
    };

    struct tMetaDataValue {
        std::string strName;
        tMetaDataType eType = eMetaAny;
        union {
            float f;
            int32_t i;
            uint32_t u;
            char* text;
            uint8_t* bytes;
        } value{};
        uint32_t nDataSize = 0;
    };

    Metadata();
    Metadata(const Metadata&) = delete;
    Metadata& operator=(const Metadata&) = delete;
    virtual ~Metadata();

    // Each adder replaces whatever the key held, of any type; the new entry
    // goes to the end of the list.
    void addMetadata(const std::string& key, float value);
    void addMetadata(const std::string& key, int value);
    void addMetadata(const std::string& key, unsigned int value);
    void addMetadata(const std::string& key, const std::string& text);
    void addMetadata(const std::string& key, const void* data, unsigned long size);

    // True and out written only for an entry of that key and exactly that
    // type.
    bool getMetadata(const std::string& key, float& out);
    bool getMetadata(const std::string& key, int& out);
    bool getMetadata(const std::string& key, unsigned int& out);
    bool getMetadata(const std::string& key, std::string& out);
    // Copies min(stored, size) bytes, sets size to the stored count and
    // returns the bytes copied; no such block: size 0, returns 0.
    unsigned long getMetadata(const std::string& key, void* buffer, unsigned long& size);

    void clearMetadata();

private:
    tMetaDataValue* allocateValue(const std::string& key, tMetaDataType type);
    void addToCollection(tMetaDataValue* entry);
    tMetaDataValue* findInCollection(const std::string& key, tMetaDataType type) const;
    void freeValue(tMetaDataValue* entry);
    template <typename T>
    bool getNumber(const std::string& key, tMetaDataType type, T& out);

    std::vector<tMetaDataValue*> m_collValues;
    GP::CriticalSection m_csValues;
};

} // namespace QZ::MEDIA
