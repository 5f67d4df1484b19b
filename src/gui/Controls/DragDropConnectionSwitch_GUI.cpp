/*
 * Turns a left press into a connection drag and a right press into the modulator menu, both in
 * place of the normal toggle. The drag names the switch as source and data provider, and onEvent
 * answers drag-over and get-data events for the registered format. staticInit has to run first,
 * because a zero handle matches no drag.
 */
#include "src/gui/Controls/DragDropConnectionSwitch_GUI.h"

#include "src/database/Database_DB.h"
#include "src/database/UIDatabaseKV_DB.h"
#include "src/gui/Assignment/ModulatorMenuHost_GUI.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Events/EventData_UIA.h"

namespace QZ::VANE::GUI {

namespace {
constexpr uint32_t kDragButton = 1;
constexpr uint32_t kMenuButton = 2;
constexpr uint32_t kDragRelease = 2;
} // namespace

void DragDropConnectionSwitch::staticInit()
{
    if (s_uModulationConnectionHandle == 0)
        s_uModulationConnectionHandle = QZ::UIA::DragDropManager::registerFormat(kModulationConnectionFormat);
}

bool DragDropConnectionSwitch::isConnectionFormat(const QZ::UIA::EventData* data) const
{
    const auto* drag = static_cast<const QZ::UIA::DragDropEventData*>(data);
    // The zero test keeps a drag of format 0 from matching before registration. The null test
    // serves the get-data branch, which does not check data itself.
    return drag != nullptr && s_uModulationConnectionHandle != 0 && drag->format == s_uModulationConnectionHandle;
}

void DragDropConnectionSwitch::startDrag(int32_t x, int32_t y)
{
    QZ::VANE::DB::Database* database = getDatabasePtr();
    // Without a database, or with another kind of UI database, the drag still starts, with a null
    // source window.
    auto* ui = dynamic_cast<QZ::VANE::DB::UIDatabaseKV*>(database ? database->getUIDatabase() : nullptr);
    QZ::UIA::DragDropManager::DragProcessDescr descr;
    descr.kind = 1;
    descr.format = s_uModulationConnectionHandle;
    descr.sourceWindow = ui ? ui->getWindowBase() : nullptr;
    descr.sourceTarget = this;
    descr.dataProvider = this;
    descr.startX = x;
    descr.startY = y;
    QZ::UIA::DragDropManager::startDragProcess(descr);
}

bool DragDropConnectionSwitch::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (event == QZ::UIA::eEvtMouseButton && data != nullptr) {
        const auto& button = *static_cast<const QZ::UIA::MouseButtonEventData*>(data);
        // Any action but a release counts, so a double click starts a drag too.
        if (button.action != kDragRelease && button.button == kDragButton) {
            startDrag(button.x, button.y);
            return true; // the switch does not toggle
        }
        if (button.action != kDragRelease && button.button == kMenuButton) {
            if (hasMouseCapture())
                releaseMouseCapture();
            QZ::GP::Point point(button.x, button.y);
            translatePointToWindow(point);
            // With no menu host the click is still consumed and the switch does not toggle.
            if (ModulatorMenuHost* menu = ModulatorMenuHost::of(getDatabasePtr()))
                menu->showRTControlMenu(point, getModulator());
            return true;
        }
    }
    if (event == QZ::UIA::eEvtDragOver && data != nullptr) {
        auto* request = static_cast<QZ::UIA::DragDropRequestEventData*>(data);
        if (isConnectionFormat(data)) {
            request->target = this; // over its own source a drop does nothing
            return true;
        }
        // A drag of another format loses its target here and then goes on to the base class.
        request->target = nullptr;
    }
    if (event == QZ::UIA::eEvtDragGetData && isConnectionFormat(data)) {
        auto* request = static_cast<QZ::UIA::DragDropGetDataEventData*>(data);
        // This points at the switch's own member, so it is valid only while the switch lives.
        request->data = &m_aData;
        request->carry = false;
        return true;
    }
    return HintSwitch::onEvent(event, data);
}

} // namespace QZ::VANE::GUI
