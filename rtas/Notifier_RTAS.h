// The host interface's side of the editor window: the editor's platform part
// calls it after it resized the host's window for a new client size, so that
// the host interface asks the host to resize its plug-in window.
#pragma once

#include "gp/src/Common/Point_GP.h"

namespace QZ::RTAS {

class Notifier {
public:
    virtual void onWindowSizeChanged(QZ::GP::Point size) = 0;

protected:
    ~Notifier() = default;
};

} // namespace QZ::RTAS
