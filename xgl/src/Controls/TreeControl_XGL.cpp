/*
 * Keeps a tree of named nodes below a built-in root and shows it as indented rows in a scroll
 * pane. Drawing, hit testing, measuring and scrolling walk the nodes in the same order, a parent
 * before its children and collapsed branches skipped, so a change to the row layout has to be made
 * in all of them. Mouse events find a node, change its expanded or selected flag and report to the
 * listeners. Changes to the rows end in invalidate(), which also recomputes the scroll layout.
 * Nodes belong to their parent and are freed with it.
 */
#include "xgl/src/Controls/TreeControl_XGL.h"

#include "gp/src/Common/Region_GP.h"
#include "gp/src/Common/Stream_GP.h"
#include "gp/src/Common/StringHelpers_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"
#include "xgl/src/Fonts/BasicFont_XGL.h"
#include "xgl/src/Detail/TextMeasure_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Init_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <algorithm>

namespace QZ::XGL {

namespace {
// The frame timer that feeds the scroll pane its ticks.
constexpr uint32_t kTreeTimerID = 1;
// Look of a new tree's rows: selected colour and text borders.
constexpr uint32_t kTreeSelectedColor = 0x80FFFFFF;
constexpr int32_t kTreeTextBorder = 1;
// Inset of the scroll pane from the control's edges.
constexpr int32_t kTreePaneBorder = 3;

} // namespace

TreeControl::TreeControl()
    : ScrollablePane(getPosition())
{
    // The root is a member and appears as the first row like any other node. It starts expanded,
    // so nodes added below it show at once.
    m_root.name = "<root>";
    m_root.expanded = true;
    m_item.setDrawMode(eDrawNothing);
    m_item.setSelectedColor(kTreeSelectedColor);
    m_item.setTextBorderLeft(kTreeTextBorder);
    m_item.setTextBorderRight(kTreeTextBorder);
    m_item.setTextBorderTop(kTreeTextBorder);
    m_item.setTextBorderBottom(kTreeTextBorder);
    m_item.setVertAlignment(eAlignCenter);
    m_background.setDrawMode(eDrawNothing);
    applyStaticDefaultSetup();
    setPaneBordersAll(kTreePaneBorder);
}

// Frees the nodes below the root only; the root itself is a member and must not be deleted.
TreeControl::~TreeControl() { deleteSubNodes(m_root); }

Control* TreeControl::createControl() { return new TreeControl; }

void TreeControl::doRegister() { addControlClass(&TreeControl::getClassID, &TreeControl::createControl); }

// --- Building --------------------------------------------------------------

bool TreeControl::namesGreater(const std::string& a, const std::string& b)
{
    return GP::cstrcmpc(a.c_str(), b.c_str(), false) > 0;
}

TreeControl::Node* TreeControl::addSubNode(Node& parent, const char* name, unsigned int userData, bool sorted,
                                           Node* after)
{
    // Owned by the parent's child list from the insertion on, until deleteNode() or
    // deleteSubNodes() frees it. Adding sends no event and does not invalidate, so a caller can
    // add many nodes and then invalidate once.
    Node* node = new Node(&parent);
    node->name = name ? name : "";
    node->userData = userData;
    node->level = parent.level + 1;
    auto& children = parent.children;
    // Appending is the default, also for a null `after` or one that is not a child of this parent.
    // `sorted` wins over `after` and inserts before the first strictly greater name, so equal
    // names keep their order of arrival: a second "b" put into a, b, c lands at index 2. This
    // relies on the children being in order already. Passing the parent itself as `after` means
    // the first place.
    auto where = children.end();
    if (sorted)
        where = std::find_if(children.begin(), children.end(),
                             [&](const Node* child) { return namesGreater(child->name, node->name); });
    else if (after == &parent)
        where = children.begin();
    else if (auto found = std::find(children.begin(), children.end(), after); after && found != children.end())
        where = found + 1;
    children.insert(where, node);
    return node;
}

// Frees depth first, children before their parent. The list is cleared only after the loop,
// because the loop still iterates over it. Node pointers held elsewhere into this subtree dangle
// afterwards.
void TreeControl::deleteSubNodes(Node& node)
{
    for (Node* child : node.children) {
        deleteSubNodes(*child);
        delete child;
    }
    node.children.clear();
}

void TreeControl::deleteNode(Node* node)
{
    // Null and the root are ignored; the root has no parent and is not a heap object.
    if (!node || !node->parent)
        return;
    deleteSubNodes(*node);
    auto& siblings = node->parent->children;
    auto found = std::find(siblings.begin(), siblings.end(), node);
    if (found == siblings.end())
        return;
    siblings.erase(found);
    delete node;
}

// --- Expansion and selection -------------------------------------------------

void TreeControl::notify(uint32_t event, TreeControlEventData& data) { notifyListeners(event, &data, false); }

void TreeControl::notify(uint32_t event, Node& node)
{
    TreeControlEventData data;
    data.node = &node;
    notify(event, data);
}

void TreeControl::expandNode(Node& node)
{
    if (node.expanded)
        return;
    // The flag is set before the event, so a listener already sees the new state. A node that is
    // expanded already sends nothing.
    node.expanded = true;
    notify(eTreeExpanded, node);
    invalidate(0);
}

void TreeControl::collapseNode(Node& node)
{
    // The children go first, even when this node is collapsed already, so the whole subtree ends
    // up closed and expanding the node again shows just its direct children. Events arrive from
    // the deepest node upwards, one for each node that was open.
    for (Node* child : node.children)
        collapseNode(*child);
    if (!node.expanded)
        return;
    node.expanded = false;
    notify(eTreeCollapsed, node);
    invalidate(0);
}

void TreeControl::setSelectedNode(Node* node)
{
    // The null data keeps this silent: selecting from the program sends neither deselected nor
    // selected events. A null node just clears the selection.
    deselectAllInt(m_root, nullptr);
    if (node)
        node->selected = true;
    invalidate(0);
}

// With several nodes selected, the topmost in tree order wins. Nodes inside collapsed branches
// count too, since expansion is not looked at.
TreeControl::Node* TreeControl::firstSelected(Node& node)
{
    if (node.selected)
        return &node;
    for (Node* child : node.children)
        if (Node* found = firstSelected(*child))
            return found;
    return nullptr;
}

TreeControl::Node* TreeControl::getSelectedNode() { return firstSelected(m_root); }

// Appends to `out` without clearing it, the start node included, parents before children. The
// member pointer chooses which flag is tested, so one walk serves both selection and expansion.
void TreeControl::collectNodes(std::vector<Node*>& out, Node& node, bool Node::*flag)
{
    if (node.*flag)
        out.push_back(&node);
    for (Node* child : node.children)
        collectNodes(out, *child, flag);
}

void TreeControl::getSelectedNodes(std::vector<Node*>& out, Node& from) { collectNodes(out, from, &Node::selected); }

void TreeControl::getExpandedNodes(std::vector<Node*>& out, Node& from) { collectNodes(out, from, &Node::expanded); }

// `data` is only a switch: when it is not null, a node that was selected reports its deselection,
// with an event record that carries just the node. The contents of `data` are not passed on.
void TreeControl::deselectAllInt(Node& node, TreeControlEventData* data)
{
    const bool was = node.selected;
    node.selected = false;
    if (was && data)
        notify(eTreeDeselected, node);
    for (Node* child : node.children)
        deselectAllInt(*child, data);
}

// --- Look-ups ----------------------------------------------------------------

TreeControl::Node* TreeControl::selectFromUserDataInt(unsigned int value, Node& node)
{
    // Depth-first search in which the first match wins, so of several nodes with the same value
    // only the topmost is found. It changes no selection, whatever the name suggests.
    if (node.userData == value)
        return &node;
    for (Node* child : node.children)
        if (Node* found = selectFromUserDataInt(value, *child))
            return found;
    return nullptr;
}

// The root takes part, so a value equal to the root's own user data returns the root.
TreeControl::Node* TreeControl::findFromUserData(unsigned int value) { return selectFromUserDataInt(value, m_root); }

bool TreeControl::getPath(const Node& base, const Node& node, char separator, std::string& out) const
{
    // The path of the base relative to itself is empty; `out` is not written in this case.
    if (&node == &base)
        return true;
    // Built from the node upwards, leaving out the base's name: for node "b" under "a" under the
    // base, with '/' as separator, `path` goes from "b" to "a/b". If the climb passes the top
    // without meeting the base, the result is false and `out` keeps its content.
    std::string path = node.name;
    for (const Node* up = node.parent; up; up = up->parent) {
        if (up == &base) {
            out = path;
            return true;
        }
        path = up->name + separator + path;
    }
    return false;
}

TreeControl::Node* TreeControl::getByPathInt(Node& node, char separator, const std::string& built,
                                             const std::string& wanted)
{
    // Compares complete paths instead of splitting the wanted one, so names that contain the
    // separator still match. No branch is skipped, hence the cost grows with the whole subtree.
    // Among equal paths the first in tree order is returned.
    for (Node* child : node.children) {
        const std::string path = built.empty() ? child->name : built + separator + child->name;
        if (path == wanted)
            return child;
        if (Node* found = getByPathInt(*child, separator, path, wanted))
            return found;
    }
    return nullptr;
}

TreeControl::Node* TreeControl::getByPath(Node& base, char separator, std::string& path)
{
    return path.empty() ? &base : getByPathInt(base, separator, std::string(), path);
}

// The next visible row: the first child of an open node, else the next sibling of the node or of
// its nearest ancestor that has one. Null after the last row. The climb ends at the root, which
// has no siblings.
TreeControl::Node* TreeControl::getNextNode(Node& node)
{
    if (node.expanded && !node.children.empty())
        return node.children.front();
    for (Node* at = &node; at->parent; at = at->parent) {
        auto& siblings = at->parent->children;
        auto found = std::find(siblings.begin(), siblings.end(), at);
        if (found != siblings.end() && found + 1 != siblings.end())
            return *(found + 1);
    }
    return nullptr;
}

TreeControl::Node* TreeControl::getPrevNode(Node& node)
{
    if (!node.parent)
        return nullptr;
    // Walks forward from the parent and remembers the row before. With A (open, child A1) and B
    // under one open parent, the walk from the parent gives A, A1, B, so B's predecessor is A1.
    // The root is never returned: its first child gets null. A node under a collapsed parent is
    // not met by the walk and also gets null.
    Node* before = node.parent;
    for (Node* at = getNextNode(*before); at; at = getNextNode(*at)) {
        if (at == &node)
            return before->parent ? before : nullptr;
        before = at;
    }
    return nullptr;
}

// --- Geometry ----------------------------------------------------------------

int TreeControl::getLineHeight() const
{
    // A negative spacing from a record must not make rows empty.
    return std::max(1, int(m_uItemHeight) + m_iLineSpacing);
}

int TreeControl::getIconWidth() const { return m_pIconPicture ? m_pIconPicture->getAnimationWidth() : kDefaultIconSize; }

int TreeControl::getIconHeight() const
{
    return m_pIconPicture ? m_pIconPicture->getAnimationHeight() : kDefaultIconSize;
}

int TreeControl::getTextVsIconOffsetY() const
{
    const int fontHeight = DETAIL::getTextCharHeight(m_item, 0);
    const int difference = getIconHeight() - fontHeight;
    // Rounds down for negative differences too, where plain division would round towards zero: an
    // icon 3 pixels smaller than the font gives -((1 + 3) / 2) = -2, not -1; 3 pixels larger gives
    // 1.
    return difference >= 0 ? difference / 2 : -((1 - difference) / 2);
}

int TreeControl::getLabelWidth(const Node& node) const
{
    return DETAIL::getTextWidth(m_item, node.label.empty() ? node.name.c_str() : node.label.c_str());
}

int TreeControl::indentStart(const Node& node) const
{
    // In the coordinates of the control's picture, scroll offset included. With a work area
    // starting at 3, an origin of -10, level 2 and an indent of 16 the row starts at 3 - 10 + 32 =
    // 25.
    return getWorkArea().x1 + getOrigin().x + node.level * m_iIndent;
}

int TreeControl::getNumNodesVisible(const Node& node) const
{
    int rows = 1;
    if (node.expanded)
        for (const Node* child : node.children)
            rows += getNumNodesVisible(*child);
    return rows;
}

int TreeControl::getWidestNode(const Node& node) const
{
    // Without a font labels cannot be measured and count as 0. Icon and gap are left out here
    // because they are the same for all rows; getTotalSize() adds them once.
    int widest = DETAIL::hasTextFont(m_item) ? std::max(0, node.level * m_iIndent + getLabelWidth(node)) : 0;
    if (node.expanded)
        for (const Node* child : node.children)
            widest = std::max(widest, getWidestNode(*child));
    return widest;
}

void TreeControl::getTotalSize(int& width, int& height) const
{
    height = getNumNodesVisible(m_root) * getLineHeight();
    width = getWidestNode(m_root) + getIconWidth() + m_iIconGap;
}

// Adds one line height to `y` for each visible row passed before the wanted one. With lines of 18
// pixels and an open root holding A (open, child A1) and B, B is found at 18 + 18 + 18 = 54. On
// false, `y` has moved past the whole visible subtree, which is what the next sibling's search
// needs.
bool TreeControl::getYOffset(Node& from, Node& wanted, int& y)
{
    if (&from == &wanted)
        return true;
    y += getLineHeight();
    if (!from.expanded)
        return false;
    for (Node* child : from.children)
        if (getYOffset(*child, wanted, y))
            return true;
    return false;
}

bool TreeControl::rowTopOf(Node& node, int& y)
{
    y = 0;
    if (!m_root.expanded)
        return true; // every node counts as the root's row
    // False when a collapsed ancestor hides the node.
    return getYOffset(m_root, node, y);
}

GP::Rect TreeControl::getNodePos(Node* node)
{
    int y = 0;
    if (!node || !rowTopOf(*node, y))
        return {};
    // Unlike indentStart(), this leaves out the work area's corner, so the rectangle is relative
    // to the work area, with the scroll offset applied. It covers the label without the icon. A
    // null or hidden node gives an empty rectangle.
    const GP::Point origin = getOrigin();
    const int left = node->level * m_iIndent + getIconWidth() + m_iIconGap + origin.x;
    return {left, y + m_iLineSpacing + origin.y, left + getLabelWidth(*node), y + getLineHeight() + origin.y};
}

// Opens the ancestors of the wanted node while the recursion returns, but not the node itself. The
// flags are set directly, so listeners get no expanded events.
bool TreeControl::expandSubTreeInt(Node& subTree, Node& wanted)
{
    if (&subTree == &wanted)
        return true;
    for (Node* child : subTree.children)
        if (expandSubTreeInt(*child, wanted)) {
            subTree.expanded = true;
            return true;
        }
    return false;
}

bool TreeControl::scrollToNode(Node* node, bool expandPath)
{
    if (!node)
        return false;
    // The path is opened before rowTopOf() is asked, since a node in a closed branch has no row of
    // its own.
    if (expandPath && node != &m_root)
        for (Node* child : m_root.children)
            if (expandSubTreeInt(*child, *node)) {
                m_root.expanded = true;
                break;
            }
    int y = 0;
    if (!rowTopOf(*node, y))
        return false;
    // Asks for the row's top at half the work area's height: with a height of 200 and a row at 300
    // the origin becomes 100 - 300 = -200, which puts the row at 100.
    setOrigin({getOrigin().x, getWorkArea().getHeight() / 2 - y}, false);
    invalidate(0);
    return true;
}

TreeControl::Node* TreeControl::findFromClickInt(const GP::Point& point, Node& node, int& y, bool& onIcon)
{
    // `y` is the top of the row under test and runs on through the recursion as in the drawing. A
    // row is hit only from its indent to the end of its label, so a click in the empty space right
    // of the text finds nothing. The gap counts as part of the icon; `onIcon` is written only on a
    // hit.
    const int x0 = indentStart(node);
    const int x1 = x0 + m_iIconGap + getIconWidth() + getLabelWidth(node);
    if (point.x >= x0 && point.x < x1 && point.y >= y && point.y < y + getLineHeight()) {
        onIcon = point.x < x0 + getIconWidth() + m_iIconGap;
        return &node;
    }
    y += getLineHeight();
    if (node.expanded)
        for (Node* child : node.children)
            if (Node* hit = findFromClickInt(point, *child, y, onIcon))
                return hit;
    return nullptr;
}

TreeControl::Node* TreeControl::findFromClick(const GP::Point& point, bool& onIcon)
{
    // Rows are clipped to the work area when drawn, so a point outside it must not hit their
    // invisible parts.
    if (!getWorkArea().contains(point.x, point.y))
        return nullptr;
    int y = getWorkArea().y1 + getOrigin().y;
    return findFromClickInt(point, m_root, y, onIcon);
}

void TreeControl::setIconExternalPicture(UIA::Picture* picture)
{
    // The caller keeps ownership: with the managed flag off, onDestroy() does not release the
    // picture. A picture set before onInit() also keeps the one of the record from being loaded.
    m_pIconPicture = picture;
    m_bIconManaged = false;
    invalidate(0);
}

void TreeControl::setItemSelectionColor(uint32_t colour)
{
    m_item.setSelectedColor(colour);
    invalidate(0);
}

// --- Drawing -------------------------------------------------------------------

void TreeControl::onDraw(UIA::Picture& picture)
{
    const GP::Rect& rect = getPosition();
    m_background.draw(picture, rect, 0, rect);
    Control::onDraw(picture);
    const GP::Rect& work = getWorkArea();
    {
        // The block ends this clip before the scroll pane is drawn, which needs the whole control
        // rectangle.
        DETAIL::PictureClipScope clip(picture, work.x1, work.y1, work.getWidth(), work.getHeight());
        drawNodes(picture, work);
    }
    DETAIL::PictureClipScope clip(picture, rect.x1, rect.y1, rect.getWidth(), rect.getHeight());
    drawScrollablePane(picture, GP::Region(rect));
}

int TreeControl::drawNodes(UIA::Picture& picture, const GP::Rect& area)
{
    return drawNode(picture, m_root, area.y1 + getOrigin().y);
}

int TreeControl::drawNode(UIA::Picture& picture, Node& node, int y)
{
    // A node without children counts as closed here even when its flag is set, so it shows the
    // collapsed icon frame.
    const bool open = node.expanded && !node.children.empty();
    const int frame = open ? node.expandedIconFrame : node.collapsedIconFrame;
    const char* text = node.label.empty() ? node.name.c_str() : node.label.c_str();
    drawNode(picture, indentStart(node), y, frame, text, node.selected, false);
    // The returned height covers the row and all rows drawn below it; the caller adds it to place
    // the next sibling. A node with two closed children and lines of 18 returns 54.
    int height = getLineHeight();
    if (open)
        for (Node* child : node.children)
            height += drawNode(picture, *child, y + height);
    return height;
}

void TreeControl::drawNode(UIA::Picture& picture, int x, int y, int frame, const char* text, bool selected,
                           bool disabled)
{
    const GP::Rect& work = getWorkArea();
    // Spans the work area's full width but only the item height, so the line spacing between rows
    // stays unpainted.
    const GP::Rect row(work.x1, y, work.x2, y + int(m_uItemHeight));
    // With no panel to paint, the selection is shown by the text alone, in the last branch below.
    const bool panelSelected = selected && m_item.getDrawMode() != eDrawNothing;
    m_item.startDraw(picture, row, row, panelSelected, disabled);
    m_item.PanelItem::draw(picture, row, m_item.getPanelFrame(), row);
    const bool selectionFont = m_item.getDrawSelectionUsingSelectionFont() && panelSelected;
    // Frame -1 stands for no icon frame and draws a plus sign as text instead. The text offsets
    // are measured from the row's left edge, so the work area's start is subtracted from the
    // absolute x.
    if (frame == -1)
        m_item.drawText(picture, row, row, "+", selectionFont, uint32_t(x - row.x1));
    else if (m_pIconPicture)
        picture.putPicture(x, y, *m_pIconPicture, uint32_t(frame), nullptr);
    const int textX = x + getIconWidth() + m_iIconGap;
    if (!selected || m_item.getDrawMode() != eDrawNothing) {
        m_item.drawText(picture, row, row, text, selectionFont, uint32_t(textX - row.x1));
    } else {
        // Without a panel the selection shows as the selected text look only.
        const GP::Rect box(textX, row.y1,
                           textX + m_item.getTextBorderLeft() + DETAIL::getTextWidth(m_item, text) +
                               m_item.getTextBorderRight(),
                           row.y2);
        m_item.drawText(picture, box, box, text, true, 0);
    }
    m_item.endDraw(picture, row, row);
}

// --- Events ----------------------------------------------------------------------

bool TreeControl::onEvent(uint32_t event, UIA::EventData* data)
{
    if (Control::onEvent(event, data))
        return true;
    // Timer ticks feed the pane but do not end here: they fall through to the default case and are
    // reported as not handled.
    if (handleScrollablePaneEvent(event, data) && event != UIA::eEvtTimer)
        return true;
    switch (event) {
    case UIA::eEvtMouseButton: {
        if (!data)
            return false;
        auto& mouse = *static_cast<UIA::MouseButtonEventData*>(data);
        bool onIcon = false;
        Node* hit = findFromClick({mouse.x, mouse.y}, onIcon);
        TreeControlEventData report;
        report.uiaEvent = event;
        report.eventData = data;
        report.x = mouse.x;
        report.y = mouse.y;
        report.node = hit;
        // Sent for all buttons and actions, and also with a null node when nothing was hit. The
        // node is used again below, so a listener must not delete it.
        notify(eTreeMouseButton, report);
        if (mouse.button != 1 || !hit || mouse.action == 2)
            return false;
        if (mouse.action == 3) {
            if (onIcon)
                return false;
            // The event is chosen from the old state and sent before the flag flips, so a listener
            // still reads the old value here; in onLeftButton() the flag flips first.
            notify(hit->expanded ? eTreeCollapsed : eTreeExpanded, report);
            hit->expanded = !hit->expanded;
        } else {
            onLeftButton(mouse, *hit, onIcon);
        }
        invalidate(0);
        return true;
    }
    case UIA::eEvtDragOver:
        return true;
    case UIA::eEvtDragFinished: {
        TreeControlEventData report;
        report.uiaEvent = event;
        report.eventData = data;
        // The report carries the original event but no node and no position.
        notify(eTreeDragFinished, report);
        return true;
    }
    default:
        return false;
    }
}

void TreeControl::onLeftButton(UIA::MouseButtonEventData& mouse, Node& node, bool onIcon)
{
    TreeControlEventData click;
    click.uiaEvent = UIA::eEvtMouseButton;
    click.eventData = &mouse;
    click.x = mouse.x;
    click.y = mouse.y;
    click.node = &node;
    if (onIcon) {
        // A click on the icon only opens or closes the node and leaves the selection as it is.
        node.expanded = !node.expanded;
        notify(node.expanded ? eTreeExpanded : eTreeCollapsed, click);
        return;
    }
    clickText(mouse, node, click);
}

void TreeControl::clickText(UIA::MouseButtonEventData& mouse, Node& node, TreeControlEventData& click)
{
    // Passed only to switch on the deselected events; `click` goes out with the event for the
    // clicked node.
    TreeControlEventData noData;
    // Clicking the root clears the selection. With Shift in multiple mode the node toggles and the
    // others stay. A plain click on an unselected node first reports the old nodes as deselected,
    // then the new one as selected. A plain click on a selected node changes nothing, even when
    // others are selected with it.
    if (&node == &m_root) {
        deselectAllInt(m_root, &noData);
    } else if ((mouse.modifiers & UIA::eModShift) && m_bMultipleSelection) {
        node.selected = !node.selected;
        notify(node.selected ? eTreeSelected : eTreeDeselected, click);
    } else if (!node.selected) {
        deselectAllInt(m_root, &noData);
        node.selected = true;
        notify(eTreeSelected, click);
    }
}

// --- Life cycle --------------------------------------------------------------------

bool TreeControl::setPanelItemPictureID(DETAIL::PanelItem& item, unsigned int pictureID)
{
    return Control::setPanelItemPictureID(item, pictureID);
}

void TreeControl::invalidate(uint32_t aspects)
{
    // Expanding, collapsing or relabelling changes the total size, so the layout is recomputed
    // before the repaint is requested.
    recalcLayout();
    Control::invalidate(aspects);
}

void TreeControl::onInit(Form* form)
{
    Control::onInit(form);
    initScrollablePane(form ? form->getResourceManager() : nullptr);
    initSelectableTextPanelItem(m_item);
    initPanelItem(m_background);
    // An external picture takes precedence over the id. Only a picture allocated here is marked as
    // managed and later released.
    if (m_uIconPictureID && !m_pIconPicture) {
        m_pIconPicture = allocPicture(m_uIconPictureID);
        m_bIconManaged = m_pIconPicture != nullptr;
    }
    // A height of 0 means automatic: the larger of character and icon height, for example 16 for a
    // 13-pixel font and a 16-pixel icon. It has to follow the loading of font and icon, which it
    // measures.
    if (m_uItemHeight == 0) {
        const int charHeight = DETAIL::getTextCharHeight(m_item, kDefaultIconSize);
        m_uItemHeight = uint32_t(std::max(charHeight, getIconHeight()));
    }
    setTimer(kTreeTimerID, 1);
    recalcLayout();
}

void TreeControl::onDestroy()
{
    // Undoes onInit() in exactly the reverse order, with the base class last.
    deleteTimer(kTreeTimerID);
    if (m_bIconManaged) {
        releasePicture(m_uIconPictureID);
        // Cleared so that a later onInit() allocates the picture again; an external picture keeps
        // its pointer.
        m_pIconPicture = nullptr;
    }
    m_bIconManaged = false;
    deInitPanelItem(m_background);
    deInitSelectableTextPanelItem(m_item);
    Form* form = getForm();
    deInitScrollablePane(form ? form->getResourceManager() : nullptr);
    Control::onDestroy();
}

// --- Record --------------------------------------------------------------------------

bool TreeControl::read(GP::Stream& stream)
{
    if (!Control::read(stream))
        return false;
    const uint32_t version = stream.readU32();
    if (!stream.isOk() || !DETAIL::isKnownRecordVersion(version, kRecordVersion, "Tree control"))
        return false;
    // Such a record ends after its version, and the constructor's settings stay in force.
    if (version < 2)
        return stream.isOk();
    m_bMultipleSelection = stream.readBoolean();
    m_iLineSpacing = stream.readS32();
    m_iIconGap = stream.readS32();
    m_iIndent = stream.readS32();
    m_uIconPictureID = stream.readU32();
    if (version >= 5) {
        m_uItemHeight = stream.readU32();
        if (!m_item.read(stream) || !m_background.read(stream))
            return false;
        // The scroll pane's own settings exist from version 6 on; a version 5 record keeps the
        // defaults.
        if (version >= 6 && !ScrollablePane::read(stream))
            return false;
        return stream.isOk();
    }
    // Versions 2 to 4: colours and a font instead of the items.
    m_item.setTextBorderLeft(kTreeTextBorder);
    m_item.setTextBorderRight(kTreeTextBorder);
    m_item.setTextBorderTop(kTreeTextBorder);
    m_item.setTextBorderBottom(kTreeTextBorder);
    const uint32_t background = stream.readU32();
    m_background.setColor(background);
    // A colour with a zero top byte is fully transparent and means no background: 0x00FFFFFF draws
    // nothing, 0x80FFFFFF draws the colour.
    m_background.setDrawMode(background >> 24 ? eDrawColor : eDrawNothing);
    const uint32_t itemColour = stream.readU32();
    m_item.setColor(itemColour);
    setScrollbarFGColor(itemColour);
    m_item.setSelectedColor(stream.readU32());
    // The spare values are read and dropped to keep the stream in step with the fields that
    // follow.
    stream.readU32(); // spare word
    if (version == 4)
        stream.readBoolean(); // spare flag
    if (version >= 3) {
        stream.readU32(); // reference tag
        setTextItemFontID(m_item, stream.readU32());
    }
    // These records hold no row height; 0 makes onInit() derive it from font and icon.
    m_uItemHeight = 0;
    return stream.isOk();
}

bool TreeControl::write(GP::Stream& stream)
{
    if (!Control::write(stream))
        return false;
    const Lib::eWriteVersion asked = Lib::getWriteVersion();
    const bool old = asked == Lib::eWriteVersion3000000 || asked == Lib::eWriteVersion3000004 ||
                     asked == Lib::eWriteVersion3000005;
    stream.writeU32(old ? kOldRecordVersion : kRecordVersion);
    stream.writeBoolean(m_bMultipleSelection);
    stream.writeS32(m_iLineSpacing);
    stream.writeS32(m_iIconGap);
    stream.writeS32(m_iIndent);
    stream.writeU32(m_uIconPictureID);
    if (old) {
        // The order must match the older branch of read(). This form has no place for the item
        // height, the text borders or the scroll pane's settings, so they are lost.
        stream.writeU32(m_background.getColor());
        stream.writeU32(m_item.getColor());
        stream.writeU32(m_item.getSelectedColor());
        stream.writeU32(kOldSpareWord);
        stream.writeBoolean(false);
        stream.writeU32(1);
        stream.writeU32(m_item.getFontID());
        return stream.isOk();
    }
    // After onInit() this is the resolved height, so a record written then no longer asks for the
    // automatic one when it is read back.
    stream.writeU32(m_uItemHeight);
    m_item.write(stream);
    m_background.write(stream);
    ScrollablePane::write(stream);
    return stream.isOk();
}

} // namespace QZ::XGL
