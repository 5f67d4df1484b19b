// The error codes of the UDP layer and the exception that carries one.
// Operations report failures as negative codes; nothing in the layer throws.
#pragma once

#include "osc/TAbstractError_OSC.h"

namespace UDP {

enum : long {
    kNoError = 0,
    kUnknownError = -50000,   // a socket call failed; a lookup failed for another reason
    kBadValue = -49999,       // a symbolic address other than 0, 1 and 2
    kBadPointer = -49998,
    kHostNotFound = -49997,   // the host does not exist
    kAddressInUse = -49996,   // bind found the address taken
    kWouldBlock = -9999       // a send or receive would block
};

const char* getErrorText(long code);

class Error : public TAbstractError {
public:
    explicit Error(long code) : m_code(code) {}
    const char* what() const noexcept override { return getErrorText(m_code); }
    long getCode() const { return m_code; }

private:
    long m_code;
};

} // namespace UDP
