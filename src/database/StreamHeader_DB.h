// The short header in front of a file body: U8 marker 1, U8 byte-order flag
// (0 little-endian, anything else big-endian), then in that order an S32
// version and the name as S32 length and bytes. The body that follows is in
// the declared byte order.
#pragma once

#include "gp/src/Common/Endian_GP.h"
#include "gp/src/Common/Stream_GP.h"

#include <cstdint>
#include <string>

namespace QZ::VANE::DB {

class StreamHeader {
public:
    // Thrown by the reader when the header is missing or not accepted; the
    // stream is then back where it was, in its old byte order.
    class StreamHeaderException {
    public:
        explicit StreamHeaderException(int32_t code) : m_iCode(code) {}
        int32_t getCode() const { return m_iCode; }

    private:
        int32_t m_iCode;
    };

    virtual ~StreamHeader();

    const std::string& getName() const { return m_aName; }
    int32_t getVersion() const { return m_iVersion; }
    QZ::GP::Endian::eByteOrder getByteOrder() const { return m_eByteOrder; }

protected:
    StreamHeader() = default;

    std::string m_aName = "???";
    int32_t m_iVersion = -1;
    QZ::GP::Endian::eByteOrder m_eByteOrder = QZ::GP::Endian::eLittleEndian;
};

class StreamHeaderWriter : public StreamHeader {
public:
    // Writes the header at the stream's current position and switches the
    // stream to the header's byte order.
    StreamHeaderWriter(QZ::GP::Stream* stream, const char* name, int32_t version,
                       QZ::GP::Endian::eByteOrder byteOrder = QZ::GP::Endian::eLittleEndian);
};

class StreamHeaderReader : public StreamHeader {
public:
    // Longest name accepted when no expected name is given; names in use are
    // a few words, so anything longer is not a header.
    static constexpr int32_t kMaxNameLength = 1024;

    // Reads and checks a header. A null name accepts any name; a highest
    // version of 0 accepts any version. On success the stream stays in the
    // header's byte order, behind the name; otherwise StreamHeaderException
    // with code 0 is thrown and the stream is unchanged.
    StreamHeaderReader(QZ::GP::Stream* stream, const char* name, int32_t version);
};

} // namespace QZ::VANE::DB
