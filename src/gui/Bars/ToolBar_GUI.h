// The editor window's tool bar (form 241): preset number, name and menu,
// previous and next preset, save, the view switches, minimise and restore
// all components, clear rack, undo and redo with the names of their steps
// as hints, the double sample rate switch and the CPU load as meter and
// text. Its controls are found by ID on the skin's form.
#pragma once

#include "src/database/DatabaseOwner_DB.h"
#include "src/pm/Undo/UndoUpdateTarget_PM.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace QZ::PM {
class UndoBuffer;
}
namespace QZ::PM::MGR {
class PresetCollection;
}

namespace QZ::VANE::GUI {

class BarHost;

class ToolBar : public QZ::XGL::Form, public QZ::VANE::DB::DatabaseOwner, public QZ::XGL::ControlListener {
public:
    // Control IDs on the skin's form.
    enum eControl : uint32_t {
        ePresetMenu = 1,
        eMinimizeAll = 3,
        ePlayer = 4,
        eTuner = 5,
        eRestoreAll = 6,
        eLeftFrame = 8,
        eHideRack = 11,
        eNextPreset = 12,
        ePrevPreset = 13,
        eSave = 14,
        eUndo = 15,
        eRedo = 16,
        eStompdesk = 17,
        eMetronome = 37,
        ePresetName = 41,
        ePresetNumber = 42,
        eSecondPlayer = 44,
        eCPUText = 45,
        eCPUMeter = 53,
        eHiRes = 61,
        eClearRack = 67,
    };
    static constexpr uint32_t kFormID = 241;

    ToolBar();
    ~ToolBar() override;

    static const char* getName() { return "ToolBar"; }
    static QZ::XGL::Form* create() { return new ToolBar(); }

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    bool init() override;
    void invalidate(uint32_t aspects) override;
    using QZ::XGL::Form::invalidate;
    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;
    void onDatabaseSet() override;

    void setButtonValues();
    void updatePresetDisplay();
    // The preset number and name again when the selected bank, preset or
    // name is not the one shown (a program change from the host, the
    // preset manager or the bar's own buttons), checked every tick.
    void followPresetSelection();
    void updateLevelMeters();
    void updateCPUUsage();
    void setHintTexts();
    bool handlePresetSelector(uint32_t event, QZ::XGL::ControlEventData* data);
    BarHost* getKVFormManager() const;

    bool isRefreshPending() const { return m_bRefreshPending.load(); }
    // The save button: only while shown, and when the bank itself was
    // modified or, for an unlocked bank, the edit buffer differs from the
    // selected preset.
    static bool saveEnabled(bool visible, bool bankModified, bool bankLocked, bool editBufferChanged)
    {
        return visible && (bankModified || (!bankLocked && editBufferChanged));
    }
    // The undo button's hint for the buffer's state.
    static std::string undoHint(bool haveDatabase, bool canStep, const std::string& name, bool undo);

private:
    // The undo buffer's update events reach the tool bar through this. They
    // come from any thread (the buffer's worker too), so they only mark the
    // bar for a refresh at its next timer tick on the user-interface thread.
    class UndoEvents : public QZ::PM::UndoUpdateTarget {
    public:
        explicit UndoEvents(ToolBar& bar) : m_rBar(bar) {}
        bool sendEvent(uint32_t id) override
        {
            if (id < eCommandAdded || id > eLockReleased)
                return false;
            // The lock the bar itself took to read the undo names changes
            // nothing: marking a refresh for it would refresh on every tick.
            if (id == eLockReleased && m_rBar.m_readingThread.load() == std::this_thread::get_id())
                return true;
            m_rBar.m_bRefreshPending = true;
            return true;
        }

    private:
        ToolBar& m_rBar;
    };

    QZ::PM::MGR::PresetCollection* getSelectedBank() const;
    void setSwitch(uint32_t id, bool on);
    void setHint(uint32_t id, const std::string& text);
    void stepHistory(bool undo);
    void renamePreset(const std::string& name);

    // Set by undo events on whichever thread changed the buffer.
    std::atomic<bool> m_bRefreshPending{true};
    // The thread reading the undo names under the buffer's lock, while it does.
    std::atomic<std::thread::id> m_readingThread{};
    UndoEvents m_aUndoEvents{*this};
    QZ::PM::UndoBuffer* m_pUndoBuffer = nullptr; // where m_aUndoEvents is registered
    // What the preset display shows.
    const QZ::PM::MGR::PresetCollection* m_pShownBank = nullptr;
    int m_iShownPreset = -1;
    std::string m_sShownName;
};

} // namespace QZ::VANE::GUI
