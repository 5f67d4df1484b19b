// The address of a menu entry: the child indices from the menu's root,
// first index first. The empty path is the root.
#pragma once

#include <list>

namespace QZ::XGL::DETAIL {

using tMenuIndexPath = std::list<int>;

// The path one level deeper: path + {index}.
inline tMenuIndexPath extendMenuIndexPath(const tMenuIndexPath& path, int index)
{
    tMenuIndexPath out(path);
    out.push_back(index);
    return out;
}

} // namespace QZ::XGL::DETAIL
