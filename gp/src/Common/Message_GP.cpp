/*
 * Holds the rules that tie message box types to buttons, labels and command codes, and shows a box
 * through an exchangeable backend. show builds a MessageImpl, which takes its default and cancel
 * buttons from the functions here, lets the backend run it and then reads the result from it. The
 * backend pointer is atomic but the caption is a plain buffer, so init must be done before other
 * threads call show.
 */
#include "gp/src/Common/Message_GP.h"

#include "gp/src/Common/Assertion_GP.h"
#include "gp/src/Common/IMessageBoxImpl_GP.h"
#include "gp/src/Common/MessageImpl_GP.h"
#include "platform/message/MainThreadPosix.h"
#include "platform/message/MessageBoxImplHeadless.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace QZ::GP {

namespace {

// The caption of every box; set by init on the main thread.
char s_applicationName[Message::kMaxNameLength + 1] = "";

// Not owned: a backend must outlive its registration and any show that has already loaded it. Null
// selects the headless one.
std::atomic<DETAIL::IMessageBoxImpl*> s_windowBackend{nullptr};

// The four-character code with the first character in the top byte.
constexpr uint32_t fourCC(const char (&c)[5])
{
    // The uint8_t casts stop a negative char from spreading its sign into the higher bytes. "ok  "
    // gives 0x6F6B2020.
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8)
        | uint32_t(uint8_t(c[3]));
}

struct tButtonInfo {
    const char* label;
    uint32_t command;
};

// Indexed by eButton, so the rows must follow the enumerators, with eButtonNone one past the last
// row.
constexpr tButtonInfo kButtons[] = {
    {"OK", fourCC("ok  ")},    {"Cancel", fourCC("not!")}, {"Yes", fourCC("yes ")},
    {"No", fourCC("no  ")},    {"Abort", fourCC("abrt")},  {"Retry", fourCC("rtry")},
    {"Ignore", fourCC("ignr")},
};

} // namespace

bool Message::init(const char* applicationName)
{
    const char* name = applicationName ? applicationName : "Quazar";
    // strncpy writes no terminator when the name fills the limit, so the next line sets one;
    // longer names are cut.
    std::strncpy(s_applicationName, name, kMaxNameLength);
    s_applicationName[kMaxNameLength] = '\0';
    return true;
}

void Message::deInit()
{
}

const char* Message::getApplicationName()
{
    return s_applicationName;
}

void Message::beep()
{
}

// Returns the previous backend so that the caller can put it back later.
DETAIL::IMessageBoxImpl* Message::setWindowBackend(DETAIL::IMessageBoxImpl* backend)
{
    return s_windowBackend.exchange(backend);
}

bool Message::isValidType(int32_t type)
{
    return type >= eOK && type <= eAbortRetryIgnore;
}

// Listed from right to left, as MessageImpl::layout puts entry 0 at the right edge. Only the
// entries below the returned count are written.
int32_t Message::getButtons(eType type, eButton (&buttons)[kMaxButtons])
{
    switch (type) {
    case eOK:
        buttons[0] = eButtonOK;
        return 1;
    case eOKCancel:
        buttons[0] = eButtonOK;
        buttons[1] = eButtonCancel;
        return 2;
    case eYesNo:
        buttons[0] = eButtonYes;
        buttons[1] = eButtonNo;
        return 2;
    case eYesNoCancel:
        buttons[0] = eButtonYes;
        buttons[1] = eButtonNo;
        buttons[2] = eButtonCancel;
        return 3;
    case eRetryCancel:
        buttons[0] = eButtonRetry;
        buttons[1] = eButtonCancel;
        return 2;
    case eAbortRetryIgnore:
        buttons[0] = eButtonIgnore;
        buttons[1] = eButtonRetry;
        buttons[2] = eButtonAbort;
        return 3;
    }
    return 0;
}

Message::eButton Message::getDefaultButton(eType type, eButton defaultButton)
{
    // An explicit choice wins even if the type does not show that button.
    if (defaultButton != eButtonNone)
        return defaultButton;
    switch (type) {
    case eYesNo:
    case eYesNoCancel: return eButtonYes;
    case eRetryCancel:
    case eAbortRetryIgnore: return eButtonRetry;
    default: return eButtonOK;
    }
}

Message::eButton Message::getCancelButton(eType type, eButton defaultButton)
{
    // Works from the resolved default so that Escape and Return differ for the two types below:
    // eYesNo with default No cancels with Yes. For the others the answer is eButtonCancel, even
    // for eOK, which has no such button.
    const eButton chosenDefault = getDefaultButton(type, defaultButton);
    switch (type) {
    case eYesNo: return chosenDefault == eButtonNo ? eButtonYes : eButtonNo;
    case eAbortRetryIgnore: return chosenDefault == eButtonIgnore ? eButtonRetry : eButtonIgnore;
    default: return eButtonCancel;
    }
}

const char* Message::getLabel(eButton button)
{
    if (button >= eButtonOK && button < eButtonNone)
        return kButtons[button].label;
    return "";
}

uint32_t Message::getCommandCode(eButton button)
{
    if (button >= eButtonOK && button < eButtonNone)
        return kButtons[button].command;
    return 0;
}

Message::eButton Message::getButtonForCommand(uint32_t commandCode)
{
    // The codes must be unique, as the first match wins.
    for (int32_t i = eButtonOK; i < eButtonNone; ++i) {
        if (kButtons[i].command == commandCode)
            return static_cast<eButton>(i);
    }
    return eButtonNone;
}

Message::eButton Message::show(const char* text, eType type, eButton defaultButton)
{
    QZ_GP_ASSERT(isValidType(type), "Invalid message box type!");
    QZ_GP_ASSERT(defaultButton >= eButtonOK && defaultButton <= eButtonNone, "Invalid message box button!");
    DETAIL::MessageImpl box(type, defaultButton);

    // Windows belong to the main thread: a box raised on any other thread, or
    // with no window backend that can show one, is only written to the log.
    DETAIL::IMessageBoxImpl* backend = s_windowBackend.load();
    if (backend == nullptr || !backend->isAvailable() || !DETAIL::MainThreadPosix::isMainThread())
        backend = &DETAIL::MessageBoxImplHeadless::instance();

    // On failure the caller gets back its own argument, which is eButtonNone if it named no
    // default.
    if (!backend->run(box, s_applicationName, text ? text : "")) {
        std::fputs("CreateNewWindow failed!\n", stderr);
        return defaultButton;
    }
    // A backend may return without a choice having been made; the resolved default then counts as
    // the answer.
    return box.isDone() ? box.getResult() : box.getDefault();
}

} // namespace QZ::GP
