// The engine side's access to the editor window. The window may be closed
// while the plug-in runs, so everything here works with or without one: the
// notifications the engine sends to the window, the UI section of the
// plug-in state (the window's view state in a chunk block), the queue of
// messages for the user, the user-interface preferences and the deferred
// report of a changed preset name to the host.
//
// This base has no window: the window-related operations answer "no window"
// and do nothing. The editor's UI database derives from it, attaches the
// form manager and overrides them. It is also the framework's UI neighbour.
#pragma once

#include "ab/src/SessionFiles_AB.h"
#include "gp/src/Common/Endian_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/database/DatabaseOwner_DB.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace QZ::GP {
class Stream;
}

namespace QZ::VANE::GUI {
class KorvaneFormManagerBase;
}

namespace QZ::VANE::DB {

class ChunkBlock;

class UIDatabaseBase : public DatabaseOwner, public COMP::UIDatabaseLink {
public:
    static constexpr const char* kShowTooltipsKey = "ShowTooltips";
    static constexpr const char* kModulationVisualizationKey = "ModulationVisualization";
    // Item version of the UI section's chunk block.
    static constexpr int32_t kSectionVersion = 1;

    UIDatabaseBase() = default;
    ~UIDatabaseBase() override;

    // ---- the UI section of the plug-in state: one chunk block holding the
    // window's view state. Read without a window, the view state is kept
    // for the window that opens next and written again while none is open;
    // otherwise the section is empty without a window.
    virtual void save(QZ::GP::Stream& stream);
    virtual void load(QZ::GP::Stream& stream);

    // ---- notifications from the engine
    // The tool bar's undo and redo buttons.
    virtual void onUndoAction() {}
    virtual void onEditBufferModifiedChanged() {}
    // The rack view rebuilds after a compilation.
    virtual void onStructureChanged() {}
    // Marks the preset name changed; the host hears of it from the main
    // thread's next event (postEventHandler). Any thread.
    virtual void updatePresetDisplay();
    virtual void onControllerAssignmentChanged() {}
    // Any thread, the audio thread too: the window's next event tells the
    // user once that a controller was added to the controller page, or
    // hides the overlay shown while a parameter learns.
    virtual void scheduleImplicitLearnedInfo() {}
    virtual void scheduleHideOverlayControl() {}
    // Called by the form manager after each event it handled (outermost
    // level): reports a marked preset name change to the host.
    virtual void postEventHandler(uint32_t event);

    // ---- the window
    // The editor's form manager, set when the editor has made its forms.
    virtual void setFormManager(GUI::KorvaneFormManagerBase*) {}
    virtual GUI::KorvaneFormManagerBase* getFormManager() const { return nullptr; }
    // Hands the default window size to the form manager.
    virtual void resizeWindowDefaults() {}
    // True while a parameter's or a modulator's control menu is open.
    virtual bool isPopupMenuVisible() const { return false; }
    // Forgets the editor's form manager (the editor goes away).
    virtual void resetFormManager() {}
    virtual bool hasFormManager() const { return false; }
    // Hides the form manager's overlay control.
    virtual void hideOverlayControl() {}
    // True when the main window exists and its platform window is open.
    virtual bool hasOpenWindow() const { return false; }
    // What hears a folder or file the user chose, in the system's form
    // ("Root:home:me:").
    using tChosenName = std::function<void(const std::string&)>;
    // Asks the user for a folder over the main window, starting in
    // startFolder (may be empty). The editor never waits for the answer (a
    // host's thread must not stop): chosen hears the folder once the user
    // chose one, perhaps before this returns, never on a cancel. False when
    // nothing was asked (no window).
    virtual bool chooseFolder(const char* title, const std::string& startFolder, tChosenName chosen);
    // Asks the user for a file to save (file dialog with the caption, a
    // filter for the type, starting in folder) as chooseFolder asks; chosen
    // hears the file's full path.
    virtual bool chooseFileToSave(const char* caption, QZ::GP::FileTypeHandle type, const std::string& folder,
                                  tChosenName chosen);
    void disableRackComponent(unsigned long uiID) override;
    // The rack view brings the component into view (deferred: after its
    // next layout). Nothing without a rack view.
    virtual void scrollRackToComponent(COMP::Component* component, bool deferred)
    {
        (void)component;
        (void)deferred;
    }
    // A panel was dragged far enough: the rack view starts dragging the
    // component (grabbed: the group member whose panel was grabbed, or
    // null). Nothing without a rack view.
    virtual void startRackDragNDrop(COMP::Component* component, COMP::Component* grabbed)
    {
        (void)component;
        (void)grabbed;
    }

    // ---- user-interface preferences (the user's value, then the machine's)
    // "ShowTooltips", default on.
    bool getHintVisibility() const;
    // Stores the negation of "ShowTooltips" as the user's value.
    virtual void switchHintVisibility();
    // "ModulationVisualization", default on.
    bool getModulationVisualization() const;

    // ---- messages for the user, shared by every instance of the process.
    // The standalone program shows the text at once; the plug-in queues it
    // until a window shows it. Any thread.
    static void showMessage(const char* text);
    // Moves the oldest queued text into text; false when none waits.
    static bool getMessageToShow(std::string& text);
    // A message of the engine for the user (a tape deck's, the Loop
    // Machine's), on any thread but the audio thread: queued as above; while
    // the database's editor is not open also written to standard error
    // ("Korvane: " and the text on one line), which hosts and korvane-render
    // show as their log; and, when the database's host offers a log, that
    // line written there as type (open editor or not: the host keeps it with
    // the session's other messages).
    static void tellUser(Database* database, const std::string& text, QZ::AB::SessionFiles::eLogType type);
    // tellUser once per process for each text (a settings file every new
    // instance reads: the host's log, standard error and the editor hear of
    // it from the first instance that meets it).
    static void tellUserOnce(Database* database, const std::string& text, QZ::AB::SessionFiles::eLogType type);

    // The level meters' scale: the square root of a linear amplitude,
    // limited to 0..1.
    static float convertAmpToMeter(float amplitude);

protected:
    // The form manager's view state inside the UI section; nothing without
    // a window.
    virtual void saveViewState(QZ::GP::Stream& stream);
    virtual void loadViewState(QZ::GP::Stream& stream);
    // Hands the view state read while no window was open to loadViewState
    // once, then forgets it; nothing when none waits.
    void loadPendingViewState();
    bool hasPendingViewState() const { return !m_aPendingViewState.empty(); }

private:
    // Tells the host the selected preset's number when a host interface and
    // a selected bank exist.
    void doPresetNameChangedCall();
    // Copies the contents of the section's block, read without a window.
    void keepPendingViewState(QZ::GP::Stream& stream, const ChunkBlock& block);

    std::atomic<bool> m_bPresetNameChanged{false};
    // The view state of a section read without a window, its block end
    // positions counted from the copy's first byte; written in the stream's
    // byte order, which m_ePendingByteOrder keeps.
    std::vector<uint8_t> m_aPendingViewState;
    QZ::GP::Endian::eByteOrder m_ePendingByteOrder = QZ::GP::Endian::eLittleEndian;
};

} // namespace QZ::VANE::DB
