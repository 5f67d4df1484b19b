/*
 * Maps a UDP layer code to a constant text, so Error::what can return it without allocating.
 */
#include "osc/UDPError_OSC.h"

namespace UDP {

const char* getErrorText(long code)
{
    switch (code) {
    case kBadValue:
        return "bad value";
    case kBadPointer:
        return "bad pointer";
    case kHostNotFound:
        return "host not found";
    case kAddressInUse:
        return "address in use";
    default:
        // Codes from -50000 down are unknown; kWouldBlock (-9999), which has no case, gives
        // "internal error".
        return code <= kUnknownError ? "unknown error" : "internal error";
    }
}

} // namespace UDP
