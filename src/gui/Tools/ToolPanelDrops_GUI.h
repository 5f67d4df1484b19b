// Audio files dropped from the desktop onto a tape deck panel: the panels
// take only the file-names format, and of a drop only the first file of the
// audio file group is opened.
#pragma once

#include "gp/src/Files/FileTypeManager_GP.h"

namespace QZ::GP {
class FileName;
}
namespace QZ::UIA {
class EventTarget;
struct DragDropEventData;
struct DragDropRequestEventData;
} // namespace QZ::UIA

namespace QZ::VANE::GUI {

class ToolPanelDrops {
public:
    ToolPanelDrops() = delete;

    // A drag of file names over the panel: the target becomes the drop
    // target; any other format is refused and the request left as it was.
    static bool acceptFileNames(QZ::UIA::DragDropRequestEventData& request, QZ::UIA::EventTarget* target);
    // The first dropped file of the group (a name without a registered type
    // counts with the type its file turns out to have); false when the drop
    // holds none or is of another format.
    static bool firstFileOfGroup(const QZ::UIA::DragDropEventData& drop, QZ::GP::FileTypeGroupHandle group,
                                 QZ::GP::FileName& out);
};

} // namespace QZ::VANE::GUI
