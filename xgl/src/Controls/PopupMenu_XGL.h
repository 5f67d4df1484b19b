// The toolkit's self-drawn popup menu: a flat list of entries drawn as a
// shaded box with a one-pixel drop shadow, a highlighted row that follows
// the mouse, a scroll bar when the rows do not fit, and sub-menus (each a
// PopupMenu of its own) that cascade to the right. Owners (button menus,
// context menus of panels) hold one, fill it with addEntry/addSeparator and
// pop it up, usually as the form manager's overlay control; the chosen
// entry is reported to the listeners with 100001 and the closing of the
// cascade with 100101. One cascade is open in the process at a time. It
// draws nothing while closed and is not created by class name.
#pragma once

#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Resources/ResourceRef_XGL.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::XGL {

class Font;
class FontManager;
class FormManager;
class PopupMenu;

// 100001 of a popup menu: the chosen entry and the menu that holds it (a
// sub-menu when the entry lies in one). A button menu sends the same record
// with 100101 before its menu opens: index -1, menu its popup menu.
struct PopupMenuEventData : ControlEventData {
    int32_t index = -1;
    PopupMenu* menu = nullptr;
};

class PopupMenu : public Control {
public:
    // Which mouse button opens the menu by itself (a press on its control).
    enum ePopupMode : int32_t { eOpenNever = 0, eOpenRight = 1, eOpenLeft = 2, eOpenEither = 3 };

    struct Entry {
        std::string text;          // drawn, measured, used in the selected path
        std::string caption;       // what a button menu shows; the text when none is given
        int32_t userData = -1;     // the caller's command code
        uint8_t disabled = 0;      // cannot be chosen; with an empty text a separator
        int32_t state = 0;         // 0 no mark, 1 checked (drawn), 2 unchecked
        PopupMenu* subMenu = nullptr; // owned
        bool isSeparator() const { return disabled && text.empty(); }
    };

    static constexpr uint32_t kRecordVersion = 1;
    // Form timer ticks after opening during which a button release is ignored,
    // so that the release of the opening press chooses nothing.
    static constexpr int32_t kReleaseTicks = 7;
    // A scroll handle shorter than this is hit within this height around it.
    static constexpr int32_t kMinHandleHit = 16;

    PopupMenu();
    ~PopupMenu() override;

    // --- Entries (a bad index answers false / 0 / -1 and changes nothing) --
    int32_t addEntry();
    int32_t addEntry(const char* text, const char* caption, int32_t userData);
    int32_t addSeparator();
    bool setString(int32_t index, const char* text, const char* caption);
    bool setSeparator(int32_t index);
    bool disableEntry(int32_t index, bool disable);
    bool setUserData(int32_t index, int32_t userData);
    bool setState(int32_t index, int32_t state);
    int32_t getState(int32_t index) const;
    // The entry owns the sub-menu (a previous one is deleted).
    bool setSubMenu(int32_t index, PopupMenu* subMenu);
    void clear();
    void deleteSubMenus(bool self);
    bool containsStateItems() const;
    int32_t findIdxFromUserData(int32_t userData) const;
    bool selectCascadeEntryFromUserData(int32_t userData);
    PopupMenu* getSelectedMenu();
    bool getSelectedMenuAsPath(std::string& path) const;
    bool AnySubMenusInvalidInt() const;
    int32_t getEntryCount() const { return int32_t(m_collEntries.size()); }
    // Null for a bad index.
    const Entry* getEntry(int32_t index) const;
    int32_t getSelectedIndex() const { return m_iSelected; }
    void setSelectedIndex(int32_t index) { m_iSelected = index; }
    int32_t getHighlightedIndex() const { return m_iHighlighted; }
    PopupMenu* getRootMenu() { return m_pRootMenu ? m_pRootMenu : this; }

    // --- Look and fonts --------------------------------------------------
    // The class-wide look that menus take with reloadDefaults.
    static void init(unsigned int fontID, unsigned int background, unsigned int selection, unsigned int shadow,
                      unsigned int content, bool useSelectionFont);
    void reloadDefaults();
    void setFontID(int fontID);
    void setUseSelectionFont(bool use) { m_bUseSelectionFont = use; }
    uint32_t getFontID() const { return m_font.getID(); }
    Font* getRootFont() const;
    Form* getRootForm() const;
    int32_t getLineHeight() const;
    void getPercentVisible(float& x, float& y) const;
    void setScrollOffset(GP::Point offset);
    GP::Point getScrollOffset() const { return {m_iScrollX, m_iScrollY}; }
    uint32_t getBackgroundColor() const { return m_colorBackground; }
    uint32_t getSelectionColor() const { return m_colorSelection; }
    uint32_t getShadowColor() const { return m_colorShadow; }
    uint32_t getContentColor() const { return m_colorContent; }
    bool getUseSelectionFont() const { return m_bUseSelectionFont; }
    int32_t getMargin() const { return m_iMargin; }
    int32_t getShadowWidth() const { return m_iShadowWidth; }

    // --- Opening, closing, events ----------------------------------------
    void setPopupMode(ePopupMode mode) { m_ePopupMode = mode; }
    ePopupMode getPopupMode() const { return m_ePopupMode; }
    // Opens with the top-left at the point (in the form's coordinates); the
    // flags: shown as the form manager's overlay control, take the capture.
    void popup(GP::Point point, Form* form, bool overlay, bool capture);
    void close(bool forgetCascade);
    void closeSubMenus();
    static void closeCascade();
    void closeMenu(bool chooseHighlighted);
    static void redrawCascade();
    static PopupMenu* walkCascade(GP::Point& point);
    PopupMenu* findSubMenu(GP::Point& point);
    int32_t findMenuEntry(GP::Point point) const;
    GP::Rect calcPopupPos(GP::Point& topLeft, const GP::Point& size, const GP::Point& space);
    void calculateCascadeArea(GP::Rect& area) const;
    void extendRootMenuPos(GP::Rect rect);
    bool selectEntry(PopupMenu* menu, int32_t index, unsigned int uiaEvent, UIA::EventData* data);
    void resetSelectionCascade();
    bool onSelectEntry(GP::Point point, unsigned int uiaEvent, UIA::EventData* data);
    bool onLButtonDown(GP::Point point, bool shift, bool command, UIA::EventData* data);
    bool onLButtonUp(GP::Point point, bool shift, bool command, UIA::EventData* data);
    bool onRButtonDown(GP::Point point, bool shift, bool command, UIA::EventData* data);
    bool onMouseMove(GP::Point point, bool shift, bool command, UIA::EventData* data);
    bool onMouseWheel(int16_t delta, bool shift, bool command, UIA::EventData* data);
    bool isOpen() const { return m_bOpen; }
    bool isScrolling() const { return m_bScrolling; }
    bool isOverlay() const { return m_bOverlay; }
    const GP::Rect& getMenuRect() const { return m_menuRect; }
    const GP::Rect& getContentRect() const { return m_contentRect; }
    int32_t getReleaseCountdown() const { return m_iReleaseCountdown; }
    static PopupMenu* getMasterPopup() { return m_pMasterPopup; }

    // --- Control ---------------------------------------------------------
    // No exception of a handler or listener leaves it: it is logged and the
    // event counts as handled.
    bool onEvent(uint32_t event, UIA::EventData* data) override;
    void onInit(Form* form) override;
    void onDestroy() override;
    void onDraw(UIA::Picture& picture) override;
    using Control::onDraw;
    // Versions 0 and 1; a newer one is refused (logged, false). The entries
    // stop at the first failed read.
    bool read(GP::Stream& stream) override;
    // Version 1; a disabled entry is written as a separator.
    bool write(GP::Stream& stream) override;
    virtual GP::Rect getOriginalPos() const { return m_originalPos; }
    virtual void getContentSize(int& width, int& height) const;
    virtual bool isMenu() const { return true; }

private:
    using FontRef = DETAIL::ResourceRef<Font, FontManager>;

    bool handleEvent(uint32_t event, UIA::EventData* data);
    bool onMouseButton(UIA::EventData* data);
    bool isValidIndex(int32_t index) const { return index >= 0 && index < getEntryCount(); }
    void setRoot(PopupMenu* root);
    void takeFont(uint32_t id);
    void loadFont();
    void releaseFont();
    FontManager* getRootFontManager() const;
    static FormManager* getFormManager(const Form* form);
    int32_t textWidth(const std::string& text) const;
    int32_t charHeight() const;
    int32_t visibleHeight() const { return m_contentRect.getHeight(); }
    int32_t contentHeight() const;
    void notifyClosed(uint32_t uiaEvent, UIA::EventData* data);
    // The scroll handle's hit area (at least kMinHandleHit tall).
    GP::Rect handleHitRect() const;
    void drawFrame(UIA::Picture& picture) const;
    void drawScrollBar(UIA::Picture& picture);
    void drawRows(UIA::Picture& picture) const;
    void drawRow(UIA::Picture& picture, int32_t index, int32_t top, int32_t indent) const;
    bool pathStep(std::string& path) const;
    bool selectFromUserData(int32_t userData);

    std::vector<Entry*> m_collEntries;
    int32_t m_iSelected = -1;
    int32_t m_iHighlighted = -1;
    PopupMenu* m_pRootMenu = nullptr;
    bool m_bOpen = false;
    GP::Rect m_menuRect;
    GP::Rect m_contentRect;
    int32_t m_iScrollX = 0;
    int32_t m_iScrollY = 0;
    bool m_bScrolling = false;
    GP::Rect m_scrollTrack;
    GP::Rect m_scrollHandle;
    bool m_bDragging = false;
    int32_t m_iDragStartY = 0;
    GP::Point m_dragStartScroll;
    bool m_bOverlay = false;
    int32_t m_iReleaseCountdown = -1;
    ePopupMode m_ePopupMode = eOpenRight;
    GP::Rect m_originalPos;

    int32_t m_iLineSpacing = 2;
    int32_t m_iMargin = 4;
    int32_t m_iMarkSize = 3;
    int32_t m_iShadowWidth = 1;
    int32_t m_iScrollBarWidth = 12;
    uint32_t m_colorBackground = 0;
    uint32_t m_colorSelection = 0;
    uint32_t m_colorShadow = 0;
    uint32_t m_colorContent = 0;
    bool m_bUseSelectionFont = false;
    FontRef m_font;

    static uint32_t s_uIDFont;
    static uint32_t s_colorBackground;
    static uint32_t s_colorSelection;
    static uint32_t s_colorShadow;
    static uint32_t s_colorContent;
    static bool s_bUseSelectionFont;
    static PopupMenu* m_pMasterPopup;
    static PopupMenu* m_pLastHighLightedPopup;
};

} // namespace QZ::XGL
