// The message box without a window: writes caption, text and the answer to
// standard error (as UTF-8) and answers the box's default button. Used with
// no display, in tests, and for boxes raised on threads other than the main
// one.
#pragma once

#include "gp/src/Common/IMessageBoxImpl_GP.h"

namespace QZ::GP::DETAIL {

class MessageBoxImplHeadless : public IMessageBoxImpl {
public:
    bool isAvailable() const override { return true; }
    bool run(MessageImpl& box, const char* caption, const char* text) override;

    // The one instance that the message service falls back on.
    static MessageBoxImplHeadless& instance();
};

} // namespace QZ::GP::DETAIL
