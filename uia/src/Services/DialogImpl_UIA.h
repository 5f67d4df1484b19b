// The platform part of a dialog: it creates the dialog's platform window
// and runs it, modal or modeless.
#pragma once

#include "uia/src/Services/WindowBase_UIA.h"
#include "uia/src/Services/WindowImpl_UIA.h"

namespace QZ::UIA::DETAIL {

class DialogImpl : public WindowImpl {
public:
    using WindowImpl::WindowImpl;

    // Creates and shows the dialog. mode has bit 0 (modal: returns when the
    // dialog has ended) or bit 1 (modeless: returns once it is shown).
    // False when the dialog cannot be created.
    virtual bool doDialog(uint32_t mode, const WindowBase::CreateData& data) = 0;
    virtual void endDialog() = 0;
};

} // namespace QZ::UIA::DETAIL
