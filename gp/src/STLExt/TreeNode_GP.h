// A tree node base for node classes that own their children: a vector of
// owned child pointers in order, the parent and the depth (the root has 0).
// Node is the derived class (so children are Nodes); Allocator makes and
// frees them, which lets a node class choose where its children come from.
#pragma once

#include <cstdint>
#include <vector>

namespace QZ::GP {

// Children from the free store.
template <class Node>
struct TreeNodeAllocator {
    static Node* allocate() { return new Node; }
    static void free(Node* node) { delete node; }
};

template <class Node, class Allocator>
class TreeNodeImpl {
public:
    using tChildren = std::vector<Node*>;

    TreeNodeImpl() = default;
    TreeNodeImpl(const TreeNodeImpl&) = delete;
    TreeNodeImpl& operator=(const TreeNodeImpl&) = delete;
    virtual ~TreeNodeImpl() { removeAllChilds(); }

    // A new node below this one (parent and depth set, no children) that is
    // not inserted yet: the caller puts it into getChildren().
    virtual Node* createChild()
    {
        Node* child = Allocator::allocate();
        TreeNodeImpl* base = child;
        base->m_pParent = static_cast<Node*>(this);
        base->m_iDepth = m_iDepth + 1;
        return child;
    }

    // Frees every child (and so their subtrees) and empties the vector.
    void removeAllChilds()
    {
        tChildren children;
        children.swap(m_collChildren);
        for (Node* child : children)
            Allocator::free(child);
    }

    tChildren& getChildren() { return m_collChildren; }
    const tChildren& getChildren() const { return m_collChildren; }
    size_t getNumChildren() const { return m_collChildren.size(); }
    Node* getParent() const { return m_pParent; }
    int32_t getDepth() const { return m_iDepth; }

private:
    tChildren m_collChildren;
    Node* m_pParent = nullptr;
    int32_t m_iDepth = 0;
};

} // namespace QZ::GP
