// The data that a drag carries. Providers derive their own records; files
// dragged in from the desktop arrive as DragDropFileNameData.
#pragma once

#include "gp/src/Files/FileNameColl_GP.h"

namespace QZ::UIA {

class DragDropData {
public:
    virtual ~DragDropData() = default;
};

class DragDropFileNameData : public DragDropData {
public:
    GP::FileNameColl m_collFileNames;
};

} // namespace QZ::UIA
