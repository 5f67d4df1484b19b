// A free-standing popup menu with a menu ID of its own; also the kind of
// menu that becomes a sub-menu. The layer's handlers record the command
// chosen while a popup tracks the mouse here.
#pragma once

#include "uia/src/Services/HMenu_UIA.h"

namespace QZ::UIA {

class HPopupMenu : public HMenu {
public:
    static constexpr int32_t kLastMenuId = 15999;

    HPopupMenu() = default;

    // Makes a new menu titled "HPopupMenu". Outside a temporary popup's
    // lifetime an ID that a live menu already uses is replaced by the next
    // free one after the last handed out (up to 15999; the wanted ID when
    // none is free). Returns the new menu.
    DETAIL::PlatformMenu* create(int wantedId);
    int32_t getMenuId() const { return m_nMenuId; }

    static void setSelectedCmdID(int command) { s_iSetSelectedCmdID = command; }
    static int getSelectedCmdID() { return s_iSetSelectedCmdID; }
    // Menu ID in the high 16 bits, item number in the low 16 bits.
    static void setSelectedMenuWord(int word) { s_iSetSelectedMenuWord = word; }
    static int getSelectedMenuWord() { return s_iSetSelectedMenuWord; }

    static bool s_bIsTempPopUp;
    static int32_t s_iLastMenuID;
    static int32_t s_iSetSelectedCmdID;
    static int32_t s_iSetSelectedMenuWord;

private:
    int32_t m_nMenuId = 0;
};

} // namespace QZ::UIA
