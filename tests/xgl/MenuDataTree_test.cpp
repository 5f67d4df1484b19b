/*
 * Checks the tree of menu entries behind a menu: the defaults of each entry kind, the links from
 * node to parent, deletion running down a subtree, and the lookup by index path. The tests build
 * their trees through addChild, which makes a node from its parent, gives it an entry and appends
 * it. CountedEntry keeps a reference to a counter in the test, so the counter has to outlive the
 * tree.
 */
#include "xgl/src/Detail/CheckboxMenuEntry_XGL.h"
#include "xgl/src/Detail/MenuDataTreeNode_XGL.h"
#include "xgl/src/Detail/SeparatorMenuEntry_XGL.h"
#include "xgl/src/Detail/SubMenuMenuEntry_XGL.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace MenuDataTree_test {

namespace {

using namespace QZ::XGL::DETAIL;

// An application entry that counts how many of its kind are alive.
struct CountedEntry : CommonMenuEntry {
    explicit CountedEntry(int& alive) : alive(alive) { ++alive; }
    ~CountedEntry() override { --alive; }
    int32_t getMenuEntryType() const override { return eMenuEntryApplication; }
    int& alive;
};

MenuDataTreeNode* addChild(MenuDataTreeNode& parent, MenuEntry* entry)
{
    // createChild sets parent and depth but does not insert the node; without the push_back below,
    // the parent would neither count nor delete it.
    MenuDataTreeNode* child = parent.createChild();
    child->setEntry(entry);
    parent.getChildren().push_back(child);
    return child;
}

TEST(MenuEntry, NewEntriesCarryTheirKindAndDefaultFlags)
{
    struct Case {
        std::unique_ptr<MenuEntry> entry;
        int32_t type;
        bool enabledAndSelectable;
    };
    Case cases[] = {
        {std::make_unique<CommonMenuEntry>(), 1, true},
        {std::make_unique<SubMenuMenuEntry>(), 2, true},
        {std::make_unique<SeparatorMenuEntry>(), 3, false},
        {std::make_unique<CheckboxMenuEntry>(), 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.entry->getMenuEntryType(), c.type);
        EXPECT_EQ(c.entry->getUserID(), 0u);
        EXPECT_EQ(c.entry->isEnabled(), c.enabledAndSelectable);
        EXPECT_EQ(c.entry->isSelectable(), c.enabledAndSelectable);
        if (auto* common = dynamic_cast<CommonMenuEntry*>(c.entry.get())) {
            EXPECT_TRUE(common->getText().empty());
        }
    }
    EXPECT_FALSE(CheckboxMenuEntry().isChecked());
}

TEST(MenuDataTreeNode, ChildrenKnowTheirParentAndDepthAndAreInsertedByTheCaller)
{
    MenuDataTreeNode root;
    MenuDataTreeNode* child = addChild(root, new CommonMenuEntry("a"));
    // Not inserted, so child still counts 0 children and the test itself has to own this node.
    std::unique_ptr<MenuDataTreeNode> loose(child->createChild());
    EXPECT_EQ(root.getDepth(), 0);
    EXPECT_EQ(root.getParent(), nullptr);
    EXPECT_EQ(child->getParent(), &root);
    EXPECT_EQ(child->getDepth(), 1);
    EXPECT_EQ(loose->getParent(), child);
    EXPECT_EQ(loose->getDepth(), 2);
    EXPECT_EQ(loose->getEntry(), nullptr);
    EXPECT_EQ(child->getNumChildren(), 0u);
}

TEST(MenuDataTreeNode, DeletingANodeDeletesItsSubtreeWithEveryEntry)
{
    int alive = 0;
    auto root = std::make_unique<MenuDataTreeNode>();
    root->setEntry(new CountedEntry(alive));
    MenuDataTreeNode* sub = addChild(*root, new CountedEntry(alive));
    addChild(*sub, new CountedEntry(alive));
    // The inner call runs first and returns the node that takes the fifth entry: root, sub, two
    // children of sub and one grandchild.
    addChild(*addChild(*sub, new CountedEntry(alive)), new CountedEntry(alive));
    ASSERT_EQ(alive, 5);

    sub->removeAllChilds();
    // The three entries below sub are gone, those of root and sub remain.
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(sub->getNumChildren(), 0u);
    root.reset();
    EXPECT_EQ(alive, 0);
}

TEST(MenuDataTreeNode, AnIndexPathLeadsFromTheRootAndAnIndexOutsideThrows)
{
    MenuDataTreeNode root;
    addChild(root, new CommonMenuEntry("a"));
    addChild(root, new CommonMenuEntry("b"));
    MenuDataTreeNode* third = addChild(root, new SubMenuMenuEntry("c"));
    MenuDataTreeNode* inner = addChild(*third, new CommonMenuEntry("c0"));

    EXPECT_EQ(&root.getNodeAtPath({}), &root);
    EXPECT_EQ(&root.getNodeAtPath({2, 0}), inner);
    // The root has children 0 to 2, so 3 and -1 fail at the first step; {2, 1} fails at the second
    // because "c" has one child, {0, 0} because "a" has none.
    for (const tMenuIndexPath& bad : {tMenuIndexPath{3}, tMenuIndexPath{-1}, tMenuIndexPath{2, 1}, tMenuIndexPath{0, 0}})
        EXPECT_THROW(root.getNodeAtPath(bad), std::out_of_range);
}

} // namespace

}  // namespace MenuDataTree_test
