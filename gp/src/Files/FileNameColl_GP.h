// An ordered collection of file names (dropped files arrive in one), filled
// and walked by its users like any vector, with queries by type and group.
// Types are compared by handle; a null group handle means standard group 0.
#pragma once

#include "gp/src/Files/FileName_GP.h"

#include <vector>

namespace QZ::GP {

class FileNameColl : public std::vector<FileName> {
public:
    using std::vector<FileName>::vector;

    bool containsType(FileTypeHandle type) const;
    bool containsTypes(const FileTypeHandle* first, const FileTypeHandle* last) const;
    bool containsType(FileTypeGroupHandle group) const;
    bool containsTypes(const FileTypeGroupHandle* first, const FileTypeGroupHandle* last) const;

    // From pos on, the first name of the type (types, groups) goes to out and
    // pos moves past it; false with pos at the end when there is none.
    bool getNextFileOfType(FileTypeHandle type, const_iterator& pos, FileName& out) const;
    bool getNextFileOfTypes(const FileTypeHandle* first, const FileTypeHandle* last, const_iterator& pos,
                            FileName& out) const;
    bool getNextFileOfGroups(const FileTypeGroupHandle* first, const FileTypeGroupHandle* last,
                             const_iterator& pos, FileName& out) const;
    // As above for one group, where a name stored with the Unknown type also
    // matches when its file turns out to be of one of the group's types; out
    // is the name as stored.
    bool getNextFileOfGroup(FileTypeGroupHandle group, const_iterator& pos, FileName& out) const;
};

} // namespace QZ::GP
