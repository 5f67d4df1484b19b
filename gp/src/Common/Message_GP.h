// Modal message boxes with a fixed set of push buttons: the system's way to
// tell the user about a failure or ask a yes/no question outside the skinned
// user interface. Works before and without any skin or window layer: with no
// window backend, without a display, and on any thread but the main one the
// box is written to standard error and answers its default button.
#pragma once

#include <cstdint>

namespace QZ::GP {

namespace DETAIL {
class IMessageBoxImpl;
}

class Message {
public:
    // The buttons of a box, right to left.
    enum eType : int32_t {
        eOK = 0,                // OK
        eOKCancel = 1,          // OK, Cancel
        eYesNo = 2,             // Yes, No
        eYesNoCancel = 3,       // Yes, No, Cancel
        eRetryCancel = 4,       // Retry, Cancel
        eAbortRetryIgnore = 5   // Ignore, Retry, Abort
    };

    enum eButton : int32_t {
        eButtonOK = 0,
        eButtonCancel = 1,
        eButtonYes = 2,
        eButtonNo = 3,
        eButtonAbort = 4,
        eButtonRetry = 5,
        eButtonIgnore = 6,
        // As an argument: the type's default; as a result: nothing chosen.
        eButtonNone = 7
    };

    static constexpr int32_t kMaxButtons = 3;
    static constexpr int32_t kMaxNameLength = 255;

    // Copies the application name, the caption of every box (cut to 255
    // characters); null sets the maker's name "Quazar". True.
    static bool init(const char* applicationName);
    static void deInit();
    static const char* getApplicationName();

    // Shows the box modally and answers the button chosen.
    static eButton show(const char* text, eType type, eButton defaultButton);
    static void beep();

    // The window backend of the window layer (null: none); returns the
    // previous one. Not owned.
    static DETAIL::IMessageBoxImpl* setWindowBackend(DETAIL::IMessageBoxImpl* backend);

    // The tables of the box.
    static bool isValidType(int32_t type);
    // Buttons right to left; answers their number.
    static int32_t getButtons(eType type, eButton (&buttons)[kMaxButtons]);
    static eButton getDefaultButton(eType type, eButton defaultButton);
    static eButton getCancelButton(eType type, eButton defaultButton);
    static const char* getLabel(eButton button);
    // The four-character command code of the button (0 for eButtonNone).
    static uint32_t getCommandCode(eButton button);
    static eButton getButtonForCommand(uint32_t commandCode);
};

} // namespace QZ::GP
