/*
 * Answers a box by feeding it the Return key, then prints it together with the label of the
 * result.
 */
#include "platform/message/MessageBoxImplHeadless.h"

#include "gp/src/Common/MessageImpl_GP.h"
#include "gp/src/Common/StringHelpers_GP.h"

#include <cstdio>
#include <string>

namespace QZ::GP::DETAIL {

MessageBoxImplHeadless& MessageBoxImplHeadless::instance()
{
    static MessageBoxImplHeadless s_instance;
    return s_instance;
}

bool MessageBoxImplHeadless::run(MessageImpl& box, const char* caption, const char* text)
{
    // The key goes in first because getResult() below supplies the label to print.
    box.onKey(MessageImpl::eKeyReturn);
    // One write call, so that boxes from several threads do not interleave.
    std::string out;
    // A null or empty caption gets no line: text "Hi" with label "OK" prints "Hi", then "[OK]".
    if (caption && caption[0] != '\0')
        out += makePlatformString(caption, eStringEncodingMacRoman) + "\n";
    out += makePlatformString(text ? text : "", eStringEncodingMacRoman);
    out += "\n[";
    out += Message::getLabel(box.getResult());
    out += "]\n";
    std::fputs(out.c_str(), stderr);
    std::fflush(stderr);
    return true;
}

} // namespace QZ::GP::DETAIL
