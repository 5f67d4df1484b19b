/*
 * Both methods test the drag's format first. While the drag is over a panel only the target is
 * claimed; the file names are read from the drop's own data.
 */
#include "src/gui/Tools/ToolPanelDrops_GUI.h"

#include "gp/src/Files/FileName_GP.h"
#include "uia/src/Events/DragDropData_UIA.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Events/EventData_UIA.h"

namespace QZ::VANE::GUI {

namespace {
bool carriesFileNames(const QZ::UIA::DragDropEventData& data)
{
    return data.format == QZ::UIA::DragDropManager::getStandardFormat(QZ::UIA::DragDropManager::eFileNames);
}
} // namespace

bool ToolPanelDrops::acceptFileNames(QZ::UIA::DragDropRequestEventData& request, QZ::UIA::EventTarget* target)
{
    if (!carriesFileNames(request))
        return false;
    request.target = target;
    return true;
}

bool ToolPanelDrops::firstFileOfGroup(const QZ::UIA::DragDropEventData& drop, QZ::GP::FileTypeGroupHandle group,
                                      QZ::GP::FileName& out)
{
    // The format test comes before the cast, so data of another format is not looked at. Null data
    // or data of another type also casts to null and ends in false.
    const auto* files = carriesFileNames(drop) ? dynamic_cast<const QZ::UIA::DragDropFileNameData*>(drop.data) : nullptr;
    if (files == nullptr)
        return false;
    QZ::GP::FileNameColl::const_iterator at = files->m_collFileNames.begin();
    return files->m_collFileNames.getNextFileOfGroup(group, at, out);
}

} // namespace QZ::VANE::GUI
