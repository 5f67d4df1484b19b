// A switch that opens a popup menu of its own when pressed: the user
// presses, drags to an entry and releases, or clicks and then picks. The
// chosen entry's number becomes the button's value and, unless switched
// off, the entry's caption becomes the button's caption. The menu is shown
// as the form manager's overlay control at the button's top-left (popup
// location 0) or bottom-left (location 1, what the product sets at start).
//
// Values count the menu's entries only: separators take no number, so in
// "Low,Mid,-,High" the entry High has value 2.
#pragma once

#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

#include <cstdint>
#include <string>

namespace QZ::XGL {

class ButtonMenuControl : public SwitchControl, public ControlListener {
public:
    static constexpr uint32_t kRecordVersion = 2;

    ButtonMenuControl();
    ~ButtonMenuControl() override;

    static const char* getClassID() { return "ButtonMenu"; }
    static void doRegister();
    static Control* createControl();

    // 0 opens the menu at the button's top-left, 1 at its bottom-left, any
    // other value opens nothing.
    static void setDefaultPopupLocation(int32_t location) { s_iDefaultPopupLocation = location; }
    static int32_t getDefaultPopupLocation() { return s_iDefaultPopupLocation; }

    // Comma-separated entries, "-" for a separator; "" empties the menu.
    void setMenuItems(const std::string& items);
    // The entries joined the same way; one string shared by all button
    // menus, valid until the next call.
    const std::string& getMenuItems() const;
    void setUseMenuItemAsCaption(bool use);
    bool getUseMenuItemAsCaption() const { return m_bUseMenuItemAsCaption; }
    // Value and menu selection move together; listeners are not told.
    void setIndex(uint32_t index);
    void setValue(uint32_t value);
    // The selected entry's caption (its text when it has none) as the
    // button's caption; nothing while no entry is selected.
    void updateButtonText();
    PopupMenu& getPopupMenu() { return m_popup; }

    // Like the popup menu, no listener's exception leaves it.
    bool onEvent(uint32_t event, UIA::EventData* data) override;
    void onInit(Form* form) override;
    void onDestroy() override;
    // After the switch record: u32 version (2), u8 use-caption flag, the
    // menu's record. Versions 0 and 1 hold the menu's record only; a newer
    // one is refused (logged, false).
    bool read(GP::Stream& stream) override;
    bool write(GP::Stream& stream) override;
    bool getEmulateMouseUpOnLostMouseCapture() const override { return false; }
    bool onControlEvent(uint32_t controlID, uint32_t event, ControlEventData* data) override;

protected:
    // The end of a press the menu took over: the pressed frame goes and the
    // capture is given back.
    void endPress();
    // The value of the entry at that position of a menu.
    static int32_t valueOfPosition(const PopupMenu& menu, int32_t position);

private:
    bool handleEvent(uint32_t event, UIA::EventData* data);
    bool isOpeningPress(const UIA::EventData* data) const;
    void openMenu(UIA::EventData* data);
    // The mouse move, in the coordinates of the form the menu is shown on.
    void forwardMove(UIA::EventData* data);
    // The position in the menu of the entry with that value, -1 for none.
    int32_t positionOfValue(uint32_t value) const;

    bool m_bUseMenuItemAsCaption = true;
    PopupMenu m_popup;
    bool m_bListening = false;

    static int32_t s_iDefaultPopupLocation;
    static std::string s_strMenuItems;
};

} // namespace QZ::XGL
