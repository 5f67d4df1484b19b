// The previous and next links of an intrusive doubly linked list. The list's
// head and tail belong to its owner (the rack model for components).
#pragma once

namespace QZ::GP::DETAIL {

template <class T>
class ListItemImpl {
public:
    T* getPrevItem() const { return m_pPrevItem; }
    T* getNextItem() const { return m_pNextItem; }
    void setPrevItem(T* item) { m_pPrevItem = item; }
    void setNextItem(T* item) { m_pNextItem = item; }

protected:
    ListItemImpl() = default;
    ~ListItemImpl() = default;

private:
    T* m_pPrevItem = nullptr;
    T* m_pNextItem = nullptr;
};

} // namespace QZ::GP::DETAIL
