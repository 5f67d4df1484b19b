/*
 * Answers questions about the types in a list of names and steps through the names that match. The
 * containsType and containsTypes queries compare stored types only. The getNext functions share
 * one loop that starts at the caller's iterator and leaves it past the match, so repeated calls
 * with the same iterator visit the matches in list order. Changing the vector between calls can
 * invalidate that iterator.
 */
#include "gp/src/Files/FileNameColl_GP.h"

#include <algorithm>

namespace QZ::GP {

namespace {

// The range is half open: last itself is not read, and an empty range matches nothing.
bool inTypes(FileTypeHandle type, const FileTypeHandle* first, const FileTypeHandle* last)
{
    return std::find(first, last, type) != last;
}

bool inGroup(FileTypeHandle type, FileTypeGroupHandle group)
{
    const std::vector<FileTypeHandle>& types = FileTypeManager::getGroupDescrFor(group).getTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool inGroups(FileTypeHandle type, const FileTypeGroupHandle* first, const FileTypeGroupHandle* last)
{
    return std::any_of(first, last, [type](FileTypeGroupHandle g) { return inGroup(type, g); });
}

// Match decides on the stored element, not on the copy in out. When nothing matches, out keeps its
// earlier value.
template <typename Match>
bool nextMatching(const FileNameColl& coll, FileNameColl::const_iterator& pos, FileName& out, Match match)
{
    for (; pos != coll.end(); ++pos) {
        if (match(*pos)) {
            // As stored: a copy parses again, which may type an existing file.
            out = *pos;
            out.setType(pos->getType());
            // Stepping past the match keeps the next call from finding the same name again.
            ++pos;
            return true;
        }
    }
    return false;
}

} // namespace

bool FileNameColl::containsType(FileTypeHandle type) const
{
    return std::any_of(begin(), end(), [type](const FileName& n) { return n.getType() == type; });
}

bool FileNameColl::containsTypes(const FileTypeHandle* first, const FileTypeHandle* last) const
{
    return std::any_of(begin(), end(), [first, last](const FileName& n) { return inTypes(n.getType(), first, last); });
}

bool FileNameColl::containsType(FileTypeGroupHandle group) const
{
    return std::any_of(begin(), end(), [group](const FileName& n) { return inGroup(n.getType(), group); });
}

// Walks the whole list once per group until one group matches; an empty range gives false.
bool FileNameColl::containsTypes(const FileTypeGroupHandle* first, const FileTypeGroupHandle* last) const
{
    return std::any_of(first, last, [this](FileTypeGroupHandle g) { return containsType(g); });
}

bool FileNameColl::getNextFileOfType(FileTypeHandle type, const_iterator& pos, FileName& out) const
{
    return nextMatching(*this, pos, out, [type](const FileName& n) { return n.getType() == type; });
}

bool FileNameColl::getNextFileOfTypes(const FileTypeHandle* first, const FileTypeHandle* last, const_iterator& pos,
                                      FileName& out) const
{
    return nextMatching(*this, pos, out, [first, last](const FileName& n) { return inTypes(n.getType(), first, last); });
}

bool FileNameColl::getNextFileOfGroups(const FileTypeGroupHandle* first, const FileTypeGroupHandle* last,
                                       const_iterator& pos, FileName& out) const
{
    return nextMatching(*this, pos, out, [first, last](const FileName& n) { return inGroups(n.getType(), first, last); });
}

bool FileNameColl::getNextFileOfGroup(FileTypeGroupHandle group, const_iterator& pos, FileName& out) const
{
    const FileTypeHandle unknown = FileTypeManager::getStdType(FileTypeManager::eUnknown);
    return nextMatching(*this, pos, out, [group, unknown](const FileName& n) {
        if (inGroup(n.getType(), group))
            return true;
        // A stored type other than Unknown is final, even if the file would now be typed
        // differently.
        if (n.getType() != unknown)
            return false;
        // Only names of the Unknown type are looked at on disk.
        FileName determined(n);
        // Works on a copy, so the type found here reaches neither the list nor out.
        FileTypeManager::determineType(determined);
        return inGroup(determined.getType(), group);
    });
}

} // namespace QZ::GP
