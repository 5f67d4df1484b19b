/*
 * Appends the edit buffer to the selected bank, or supplies it as the payload of a drag. The flag
 * m_bAppended links the drag events: it is cleared when a drag starts or passes over the button,
 * and set once the sound has been appended or handed over. The end of the drag appends only if it
 * is still clear, so one gesture stores the sound once.
 */
#include "src/pm/GUI/SavePresetSwitch_PM.h"

#include "src/pm/GUI/PresetManagerForm_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"

namespace QZ::PM::GUI {

void SavePresetSwitch::appendPreset()
{
    MGR::BankManager* manager = m_pForm != nullptr ? m_pForm->getBankManager() : nullptr;
    if (manager == nullptr || manager->getSelectedBank() == nullptr)
        return;
    // Runs again, into the bank then selected, when a question (new banks)
    // is answered after this call.
    manager->runAsking("append edit buffer", [manager] {
        // The bank is fetched anew and only the manager is captured, so a later run uses neither
        // an old bank pointer nor this control.
        MGR::PresetCollection* bank = manager->getSelectedBank();
        if (bank == nullptr)
            return false;
        bank->appendEditBuffer();
        manager->updateGUI();
        return true;
    });
    m_pForm->updateBankViews();
    m_pForm->scrollToSelectedPreset();
}

bool SavePresetSwitch::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (SwitchControl::onEvent(event, data))
        return true;
    switch (event) {
    case QZ::UIA::eEvtDragOver: {
        auto* request = static_cast<QZ::UIA::DragDropRequestEventData*>(data);
        if (request == nullptr)
            return false;
        // The last test refuses format 0 even when the form's own handle is 0.
        if (m_pForm != nullptr && request->format == m_pForm->getPresetDragDropHandle() && request->format != 0) {
            request->target = this;
            m_bAppended = false;
            return true;
        }
        request->target = nullptr;
        return false;
    }
    case QZ::UIA::eEvtDrop:
        // Set before the append so that the drag-finished event does not append a second time.
        m_bAppended = true;
        appendPreset();
        return true;
    case QZ::UIA::eEvtDragGetData: {
        auto* request = static_cast<QZ::UIA::DragDropGetDataEventData*>(data);
        m_aPayload.clear();
        m_aPayload.setEditBuffer(true);
        m_aPayload.setTaken(false);
        if (request != nullptr) {
            // The payload is a member, so the pointer stays valid after this handler returns.
            request->data = &m_aPayload;
            request->carry = false;
        }
        m_bAppended = true;
        return true;
    }
    case QZ::UIA::eEvtDragFinished:
        // Reached with the flag clear after a plain click or a drag that no target took.
        if (!m_bAppended) {
            appendPreset();
            m_bAppended = true;
        }
        setClicked(false);
        releaseMouseCapture();
        return false;
    default:
        return false;
    }
}

} // namespace QZ::PM::GUI
