// A light handle on one platform menu, or on the whole menu bar: items are
// inserted, found and changed by position (from 0) or by command ID. The
// handle is a plain value: constructing, copying and destroying it never
// touches the menu; only destroy() disposes of it.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::UIA {

class HPopupMenu;

namespace DETAIL {
class PlatformMenu;
} // namespace DETAIL

class HMenu {
public:
    // Kinds of items (getItemTypeAt).
    enum eItemType : int32_t { eCommandItem = 0, eSubMenuItem = 1, eSeparatorItem = 2 };
    // Flags of insertCommandAt.
    static constexpr uint32_t kDisabled = 1, kChecked = 2;
    static constexpr uint8_t kCheckMark = 0xA5;
    static constexpr int kMaxTitleLength = 239;

    HMenu() = default;
    // A wrapper of a menu that a platform event names (count 0, no menu bar).
    explicit HMenu(DETAIL::PlatformMenu* menu) : m_pMenu(menu) {}
    virtual ~HMenu() = default;

    // A length-prefixed title: every '&' is dropped except one that follows
    // a dropped '&'; at most 239 characters; a 0 byte follows them. out must
    // hold 241 bytes.
    static void makeTitleString(const char* text, unsigned char* out);

    // Inserting: a position p puts the item after the p-th item (0 at the
    // top, negative after the last). Each returns the position used.
    // shortcut: a layer key code in the low 16 bits, modifier flags in the
    // top 8; flags: kDisabled, kChecked.
    int insertCommandAt(int position, const char* text, int commandId, uint32_t flags, uint32_t shortcut);
    int insertSubMenuAt(int position, const char* title, const HPopupMenu& subMenu);
    int insertSeparatorAt(int position);

    int getItemCount() const;
    int getItemTypeAt(int position) const;
    int getCmdIdAt(int position) const; // -1 when there is no such item
    HMenu getHSubMenuAt(int position) const;
    void getItemTextAt(int position, std::string& out) const;
    void setItemTextAt(int position, const char* text);
    void checkItemAt(int position, bool check);
    bool getItemCheckedAt(int position) const;
    void enableItemAt(int position, bool enable);
    bool getItemEnabledAt(int position) const;
    void destroyItemAt(int position);

    // By command ID: the first item with the ID in the menu or its
    // sub-menus. Changers return whether the item was found.
    bool findItemId(int commandId, HMenu& menu, int& position) const;
    int findItemPosId(int commandId) const; // only in this menu itself; -1 otherwise
    bool destroyItemId(int commandId);
    bool setItemTextID(int commandId, const char* text);
    bool checkItemId(int commandId, bool check);
    bool enableItemId(int commandId, bool enable);
    bool getItemCheckedId(int commandId) const;
    bool getItemEnabledId(int commandId) const;
    void getItemTextID(int commandId, std::string& out) const;

    // Disposes of the menu (with its sub-menus) or clears the menu bar, and
    // forgets the handle.
    void destroy(bool unused);

    static bool globalInit();
    static void globalDeinit();
    static void setUseAppMenuBar(bool use) { s_bUseAppMenuBar = use; }

    DETAIL::PlatformMenu* getHandle() const { return m_pMenu; }
    bool isMenuBar() const { return m_bMenuBar; }
    int getInsertedCount() const { return m_nItemCount; }

    static bool s_bInit;
    // True while the program runs on its own with its own menu bar.
    static bool s_bUseAppMenuBar;
    // Above 0 while a popup menu of the layer tracks the mouse.
    static int32_t s_guardPopupMenu;

protected:
    bool m_bMenuBar = false;
    int32_t m_nItemCount = 0;
    DETAIL::PlatformMenu* m_pMenu = nullptr;

private:
    struct tItemRef;
    tItemRef itemAt(int position) const;
    tItemRef itemWithId(int commandId) const;
    int insertPosition(int position) const;
};

} // namespace QZ::UIA
