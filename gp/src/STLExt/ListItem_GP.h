// One element of a doubly linked list of values whose items come from a
// pool (the region's rectangles).
#pragma once

namespace QZ::GP::DETAIL {

template <class T>
struct ListItem {
    ListItem* pPrev = nullptr;
    ListItem* pNext = nullptr;
    T value{};
};

} // namespace QZ::GP::DETAIL
