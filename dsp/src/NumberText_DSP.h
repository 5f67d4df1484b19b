// Numbers as text with a '.' as the decimal point, whatever locale the host
// process chose: parameter texts are the system's own and read the same
// everywhere. Not for the audio thread (it builds a string).
#pragma once

#include <string>

namespace QZ::DSP {

// Replaces text with value written by the C printf format fmt, which takes
// exactly one double (for example "%+5.1fdB"). The calling thread uses the
// "C" number format for the call only.
void formatNumber(std::string& text, const char* fmt, double value);

} // namespace QZ::DSP
