// The toolkit's skinned tree view ("Tree View"): a hierarchy of nodes shown
// as indented rows, one per visible node, each with an icon (or a "+") and
// a text, on the skinned scroll pane. Clicking the icon zone or
// double-clicking the text expands and collapses a node, clicking the text
// selects it (shift toggles single nodes when multiple selection is on).
// Changes reach the listeners as control events 100101 and 100105 to 100109
// with a TreeControlEventData record.
#pragma once

#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Detail/PanelItem_XGL.h"
#include "xgl/src/Detail/ScrollablePane_XGL.h"
#include "xgl/src/Detail/SelectableTextPanelItem_XGL.h"

#include <string>
#include <vector>

namespace QZ::XGL {

class TreeControl : public Control, public DETAIL::ScrollablePane {
public:
    // Versions 2 to 4 hold colours and a font in place of the items.
    static constexpr uint32_t kRecordVersion = 6;
    static constexpr uint32_t kOldRecordVersion = 4;
    // Written in the old records' unused word.
    static constexpr uint32_t kOldSpareWord = 0x80800000;
    // Icon size and character height counted without picture or font.
    static constexpr int32_t kDefaultIconSize = 10;

    enum eTreeEvent : uint32_t {
        eTreeMouseButton = 100101,
        eTreeDragFinished = 100105,
        eTreeSelected = 100106,
        eTreeDeselected = 100107,
        eTreeExpanded = 100108,
        eTreeCollapsed = 100109,
    };

    struct Node {
        explicit Node(Node* parentNode) : parent(parentNode) {}
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        std::string name;  // the key of paths and sorted insertion
        std::string label; // drawn instead of the name when not empty
        uint32_t userData = 0;
        int32_t level = 0;
        int32_t collapsedIconFrame = -1; // -1: a "+" instead of an icon
        int32_t expandedIconFrame = -1;
        std::vector<Node*> children; // owned, in display order
        Node* parent = nullptr;
        bool expanded = false;
        bool selected = false;
    };

    struct TreeControlEventData : ControlEventData {
        int32_t x = 0;
        int32_t y = 0;
        Node* node = nullptr;
    };

    TreeControl();
    ~TreeControl() override;

    static const char* getClassID() { return "Tree View"; }
    static Control* createControl();
    static void doRegister();

    // --- Building (the caller invalidates) ------------------------------
    Node& getRootNode() { return m_root; }
    Node* addSubNode(Node& parent, const char* name, unsigned int userData, bool sorted, Node* after);
    void deleteSubNodes(Node& node);
    void deleteNode(Node* node);

    // --- Expansion and selection ------------------------------------------
    void expandNode(Node& node);
    void collapseNode(Node& node);
    void setSelectedNode(Node* node);
    Node* getSelectedNode();
    void getSelectedNodes(std::vector<Node*>& out, Node& from);
    void getExpandedNodes(std::vector<Node*>& out, Node& from);
    void deselectAllInt(Node& node, TreeControlEventData* data);
    bool getMultipleSelection() const { return m_bMultipleSelection; }
    void setMultipleSelection(bool on) { m_bMultipleSelection = on; }

    // --- Look-ups -----------------------------------------------------------
    Node* getParentNode(Node& node, Node*) { return node.parent; }
    Node* findFromUserData(unsigned int value);
    bool getPath(const Node& base, const Node& node, char separator, std::string& out) const;
    Node* getByPath(Node& base, char separator, std::string& path);
    Node* getNextNode(Node& node);
    Node* getPrevNode(Node& node);

    // --- Geometry -----------------------------------------------------------
    int getLineHeight() const override;
    void setItemHeight(unsigned int height) { m_uItemHeight = height; }
    unsigned int getItemHeight() const { return m_uItemHeight; }
    int getIconWidth() const;
    int getIconHeight() const;
    int getTextVsIconOffsetY() const;
    void getTotalSize(int& width, int& height) const override;
    GP::Rect getNodePos(Node* node);
    bool scrollToNode(Node* node, bool expandPath);
    Node* findFromClick(const GP::Point& point, bool& onIcon);
    int32_t getLineSpacing() const { return m_iLineSpacing; }
    void setLineSpacing(int32_t pixels) { m_iLineSpacing = pixels; }
    int32_t getIconGap() const { return m_iIconGap; }
    void setIconGap(int32_t pixels) { m_iIconGap = pixels; }
    int32_t getIndent() const { return m_iIndent; }
    void setIndent(int32_t pixels) { m_iIndent = pixels; }
    uint32_t getIconPictureID() const { return m_uIconPictureID; }
    void setIconPictureID(uint32_t id) { m_uIconPictureID = id; }
    // An icon strip the caller owns, shown instead of the one of the ID.
    void setIconExternalPicture(UIA::Picture* picture);

    // --- Look ---------------------------------------------------------------
    DETAIL::SelectableTextPanelItem& getItem() { return m_item; }
    DETAIL::PanelItem& getBackground() { return m_background; }
    void setBackgroundDrawMode(eDrawMode mode) { repaintIf(m_background.setDrawMode(mode)); }
    void setBackgroundColor(uint32_t colour) { repaintIf(m_background.setColor(colour)); }
    eDrawMode getBackgroundDrawMode() const { return m_background.getDrawMode(); }
    uint32_t getBackgroundColor() const { return m_background.getColor(); }
    void setItemDrawMode(eDrawMode mode) { repaintIf(m_item.setDrawMode(mode)); }
    void setItemColor(uint32_t colour) { repaintIf(m_item.setColor(colour)); }
    eDrawMode getItemDrawMode() const { return m_item.getDrawMode(); }
    uint32_t getItemColor() const { return m_item.getColor(); }
    void setItemSelectionColor(uint32_t colour);
    uint32_t getItemSelectionColor() const { return m_item.getSelectedColor(); }

    // --- Control ------------------------------------------------------------
    bool onEvent(uint32_t event, UIA::EventData* data) override;
    bool isTransparent() const override { return m_background.isTransparent(); }
    // Re-lays the scroll pane out, then marks the aspects.
    void invalidate(uint32_t aspects) override;
    void onInit(Form* form) override;
    void onDestroy() override;
    using Control::onDraw;
    void onDraw(UIA::Picture& picture) override;
    bool read(GP::Stream& stream) override;
    // Version 6, or 4 for the toolkit's old write versions.
    bool write(GP::Stream& stream) override;

    virtual int drawNodes(UIA::Picture& picture, const GP::Rect& area);
    virtual int drawNode(UIA::Picture& picture, Node& node, int y);
    virtual void drawNode(UIA::Picture& picture, int x, int y, int frame, const char* text, bool selected,
                          bool disabled);

    // --- Scroll pane hooks --------------------------------------------------
    bool releaseMouseCapture() override { return Control::releaseMouseCapture(); }
    bool hasMouseCapture() const override { return Control::hasMouseCapture(); }
    void setMouseCapture() override { Control::setMouseCapture(); }
    void setTimer(unsigned int timerID, unsigned int period) override { Control::setTimer(timerID, period); }
    void deleteTimer(unsigned int timerID) override { Control::deleteTimer(timerID); }
    void invalidateScrollablePane() override { Control::invalidate(0); }
    bool setPanelItemPictureID(DETAIL::PanelItem& item, unsigned int pictureID) override;

private:
    void repaintIf(bool changed)
    {
        if (changed)
            invalidate(0);
    }
    void notify(uint32_t event, TreeControlEventData& data);
    void notify(uint32_t event, Node& node);
    int getLabelWidth(const Node& node) const;
    int indentStart(const Node& node) const;
    int getNumNodesVisible(const Node& node) const;
    int getWidestNode(const Node& node) const;
    bool getYOffset(Node& from, Node& wanted, int& y);
    bool rowTopOf(Node& node, int& y);
    bool expandSubTreeInt(Node& subTree, Node& wanted);
    Node* findFromClickInt(const GP::Point& point, Node& node, int& y, bool& onIcon);
    Node* getByPathInt(Node& node, char separator, const std::string& built, const std::string& wanted);
    Node* selectFromUserDataInt(unsigned int value, Node& node);
    Node* firstSelected(Node& node);
    void collectNodes(std::vector<Node*>& out, Node& node, bool Node::*flag);
    void onLeftButton(UIA::MouseButtonEventData& mouse, Node& node, bool onIcon);
    void clickText(UIA::MouseButtonEventData& mouse, Node& node, TreeControlEventData& click);
    static bool namesGreater(const std::string& a, const std::string& b);

    Node m_root{nullptr};
    bool m_bMultipleSelection = false;
    int32_t m_iLineSpacing = 1;
    int32_t m_iIconGap = 3;
    int32_t m_iIndent = 4;
    uint32_t m_uItemHeight = 10; // 0: worked out at init
    uint32_t m_uIconPictureID = 0;
    UIA::Picture* m_pIconPicture = nullptr;
    bool m_bIconManaged = false; // loaded from the picture manager, to be given back
    DETAIL::SelectableTextPanelItem m_item;
    DETAIL::PanelItem m_background;
};

} // namespace QZ::XGL
