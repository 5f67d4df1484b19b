/*
 * Lets a reader go on for versions up to the newest it knows, 0 included, and logs a refusal
 * otherwise.
 */
#include "xgl/src/Detail/RecordVersion_XGL.h"

#include "gp/src/Common/DebugTrace_GP.h"

namespace QZ::XGL::DETAIL {

bool isKnownRecordVersion(uint32_t version, uint32_t newest, const char* record)
{
    if (version <= newest)
        return true;
    GP::DebugTrace::outputString("Invalid %s resource version! (%u)\n", record, version);
    return false;
}

} // namespace QZ::XGL::DETAIL
