// The version check at the start of every skin record reader: a record
// newer than the reader knows is refused with a message naming it, so that
// a skin from a newer program never ends the process.
#pragma once

#include <cstdint>

namespace QZ::XGL::DETAIL {

// True when version is at most newest; otherwise logs
// "Invalid <record> resource version! (<version>)" and answers false.
// record names the record, as in "Control" or "Switch control".
bool isKnownRecordVersion(uint32_t version, uint32_t newest, const char* record);

} // namespace QZ::XGL::DETAIL
