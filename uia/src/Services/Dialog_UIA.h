// A modal or modeless dialog. Its style flags decide whether close requests
// are allowed: bit 0 the close request (1000011), bit 1 the dialog close
// request (1000012: the close box of a modal dialog, or Escape).
#pragma once

#include "uia/src/Services/WindowBase_UIA.h"

namespace QZ::UIA {

class Dialog : public WindowBase {
public:
    // eWithoutRun, with eModal: the dialog blocks the input of the windows
    // made before it as a modal one does, but runs no loop of its own:
    // doDialog returns while it is up, and whoever drives the main loop
    // (a host's idle calls) drives it too. It ends on endDialog, the close
    // box or Escape as a modal dialog does; its owner keeps it alive until
    // then. An editor inside a host shows its modal dialogs this way.
    enum eMode : uint32_t { eModal = 1, eModeless = 2, eWithoutRun = 4 };
    static constexpr uint32_t kAllowClose = 1, kAllowDialogClose = 2;

    Dialog() = default;
    // Destroys the dialog when it still has a platform part.
    ~Dialog() override;

    // Records the mode (precreate), makes the platform part and runs the
    // dialog; false when it already runs, the mode asks for modal and
    // modeless at once, or the platform cannot create it.
    bool doDialog(const CreateData& data, uint32_t mode);
    // False when the dialog has a platform part or the mode has both bits;
    // else records the effective mode: the mode when it names one, else
    // modeless by default setting or modal.
    bool precreate(const CreateData& data, uint32_t mode);
    void endDialog();
    bool isModeless() const { return (m_uMode & eModeless) != 0; }
    uint32_t getMode() const { return m_uMode; }

    void setStyleFlags(uint32_t flags) { m_uStyleFlags = flags; }
    uint32_t getStyleFlags() const { return m_uStyleFlags; }
    int32_t getResult() const { return m_nResult; }

    static void setDefaultModeless(bool modeless) { s_bDefaultModeless = modeless; }
    static bool getDefaultModeless() { return s_bDefaultModeless; }

    // Answers the close requests by the style flags.
    bool onEvent(uint32_t event, EventData* data) override;

    static bool s_bDefaultModeless;

private:
    uint32_t m_uStyleFlags = kAllowClose | kAllowDialogClose;
    uint32_t m_uMode = 0;
    int32_t m_nResult = -1;
};

} // namespace QZ::UIA
