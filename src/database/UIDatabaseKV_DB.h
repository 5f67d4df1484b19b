// The product's UI database: the window side of the engine's access to the
// editor. It holds the open editor's form manager, writes and reads the
// editor's layout in the UI section of the state, computes the default
// window size, and registers the component drag format once per process.
// It also shows what the engine side asks of the window: the target menu
// of a controller, the shared context menu, the about box and the shadow
// of a dragged rack component.
#pragma once

#include "src/database/Event_AUDIO.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/gui/Assignment/ModulatorMenuHost_GUI.h"
#include "src/gui/Assignment/RTControlMenus_GUI.h"
#include "src/gui/Controls/RTControlMenuHost_GUI.h"
#include "src/gui/DragDropComponent_GUI.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"
#include "xgl/src/Controls/PopupMenuControl_XGL.h"

#include <functional>
#include <memory>

namespace QZ::VANE::COMP {
class Modulator;
class ParameterBase;
}

namespace QZ::VANE::GUI {
class DNDShadowControl;
class Rack;
}

namespace QZ::VANE::DB {

class UIDatabaseKV : public UIDatabaseBase, public GUI::RTControlMenuHost, public GUI::ModulatorMenuHost {
public:
    static constexpr const char* kWindowHeightKey = "WindowHeight";
    static constexpr int32_t kDefaultWidth = 1000;
    static constexpr int32_t kDefaultHeight = 600;
    // The shared context menu's control ID and its font (the overlay font).
    static constexpr uint32_t kContextMenuID = 55488;
    static constexpr uint32_t kOverlayFontID = 14;
    static constexpr uint32_t kDNDShadowID = 13088;

    UIDatabaseKV();
    ~UIDatabaseKV() override;

    void setFormManager(GUI::KorvaneFormManagerBase* formManager) override;
    GUI::KorvaneFormManagerBase* getFormManager() const override { return m_pFormManager; }
    // The form manager also forgets the database: the editor may outlive
    // the instance's database (the host's adaptor ends the instrument first).
    void resetFormManager() override;
    bool hasFormManager() const override { return m_pFormManager != nullptr; }
    // The real-time control menus of a parameter or a modulator, over the
    // editor's window; nothing without one.
    void showRTControlMenu(const QZ::GP::Point& point, COMP::ParameterBase* parameter) override;
    void showRTControlMenu(const QZ::GP::Point& point, COMP::Modulator* modulator) override;
    bool isPopupMenuVisible() const override { return m_aRTControlMenus.isOpen(); }
    GUI::RTControlMenus& getRTControlMenus() { return m_aRTControlMenus; }
    // Open assignment editors follow a changed controller assignment.
    void onControllerAssignmentChanged() override;
    bool hasOpenWindow() const override;
    void hideOverlayControl() override;
    void scheduleHideOverlayControl() override;
    void onStructureChanged() override;
    // Reports the end of the outermost event to the rack view too, which
    // then runs a rebuild that is due.
    void postEventHandler(uint32_t event) override;
    void disableRackComponent(unsigned long uiID) override;
    void scrollRackToComponent(COMP::Component* component, bool deferred) override;
    void startRackDragNDrop(COMP::Component* component, COMP::Component* grabbed) override;
    // The editor's rack view; null without one.
    GUI::Rack* getRackView() const;
    void scheduleImplicitLearnedInfo() override;
    void resizeWindowDefaults() override;
    // The form manager's window; null without one.
    UIA::WindowBase* getWindowBase() const;
    // The editor's own file chooser over its window, without a loop of its
    // own; false without an open window or while another chooser is up.
    bool chooseFolder(const char* title, const std::string& startFolder, tChosenName chosen) override;
    bool chooseFileToSave(const char* caption, QZ::GP::FileTypeHandle type, const std::string& folder,
                          tChosenName chosen) override;
    // The chooser for any file action (UIA::FileDialog::eFileAction: open,
    // save, folder) with the caption, a filter for the type when it is
    // valid, starting in folder (may be empty); chosen hears the full name,
    // for a folder its path.
    bool askForName(int action, const char* caption, QZ::GP::FileTypeHandle type, const std::string& folder,
                    tChosenName chosen);

    // The default size for a window whose client size is current (null
    // without an open window) on a screen whose largest client height is
    // maxHeight, by the "WindowHeight" choice.
    static QZ::GP::Point defaultWindowSize(const QZ::GP::Point* current, int32_t maxHeight, int32_t choice);

    // The drag format of rack components, "Korvane2.Component".
    static UIA::DragDropFormat getComponentDDFormat() { return s_aComponentDDFormat; }
    // The instance's component drag data, shared by all its drags.
    GUI::DragDropComponent& getDNDComponentData() { return m_aDNDComponentData; }
    // An in-application drag (mode 1) of the component format from the
    // editor's window with the given source; the data pointer is left null
    // for the caller to fill or to hand out through its get-data handler.
    UIA::DragDropManager::DragProcessDescr getDNDComponentDescriptor(UIA::EventTarget* source) const;

    // The target menu: lets the user pick the parameter a controller is to
    // drive. "Clear" (999), then "Fixed Components" (1001) with a sub-menu
    // per fixed component, then a sub-menu per other component, each in
    // rack order and holding the parameters offered to outside control
    // (flag 0x40) by display name. Menus and commands are numbered from
    // 1000. point: in the window's client coordinates. The menu shows
    // without a loop of its own; done hears the pick: null with chosen false
    // when nothing was picked, null with chosen true for "Clear". One target
    // menu at a time (a new one dismisses the one before). False when
    // nothing could be shown (no window); done then never hears.
    using tTargetPicked = std::function<void(COMP::ParameterBase* parameter, bool chosen)>;
    bool doTargetMenu(const QZ::GP::Point& point, tTargetPicked done);
    // The menu for a controller: "Clear" removes the assignment of the
    // parameter the controller drives (done hears it; null when none), a
    // parameter is assigned the controller (done hears it). done hears null
    // when nothing was picked. A caller that can go while the menu is up
    // hands over what it does afterwards guarded (a weak pointer to itself).
    using tTargetAssigned = std::function<void(COMP::ParameterBase* parameter)>;
    bool doTargetMenu(const QZ::GP::Point& point, AUDIO::Event::AbstractEventFingerprint fingerprint,
                      tTargetAssigned done);
    bool doTargetMenu(const QZ::GP::Point& point, AUDIO::Event::RealEventFingerprint fingerprint,
                      tTargetAssigned done);
    // Ends the target menu unanswered (the editor's window goes).
    void endTargetMenu();
    bool isTargetMenuOpen() const { return m_pTargetMenu != nullptr; }

    // The generic context menu, which callers fill before they show it.
    QZ::XGL::PopupMenuControl& getContextMenu() { return m_aContextMenu; }
    // Replaces the menu's listener by this one (the previous caller hears
    // nothing more of it) and pops the menu up at the point of the editor's
    // window; without a window only the listener changes.
    void showContextMenu(const QZ::GP::Point& point, QZ::XGL::ControlListener* listener);
    // A listener going away: it hears nothing more of the menu.
    void forgetContextMenuListener(QZ::XGL::ControlListener* listener);

    // The product's about box over the editor's window; its pictures and
    // fonts come from the about screen's lists (10000). Nothing without an
    // open window or while it is up. It blocks the editor's input but runs
    // no loop of its own: the call returns at once and the host's idle
    // calls keep driving the editor, the box and the host itself.
    void showAboutScreen();
    bool isAboutScreenShown() const;
    static constexpr uint32_t kAboutScreenListID = 10000;
    // The about box's creation data: flags 0x62 (parent and position
    // given), style 0x88, no title, the window as parent, and the form's
    // rectangle centred over the window's client area (screen coordinates,
    // truncating halves).
    static void makeAboutScreenData(UIA::WindowBase& window, const QZ::GP::Point& windowPosition,
                                    const QZ::GP::Point& windowSize, const QZ::GP::Point& formSize,
                                    UIA::WindowBase::CreateData& data);

    // The drag shadow: shown in the editor's overlay when hidden, given the
    // form resource when it differs (0: a translucent block), placed at
    // (topLeft, topLeft + size) in window coordinates. Nothing without a
    // form manager.
    void activateDNDShadow(const QZ::GP::Point& topLeft, const QZ::GP::Point& size, uint32_t formResourceID);
    void deActivateDNDShadow();
    GUI::DNDShadowControl& getDNDShadow() { return *m_pDNDShadow; }

    // The implicit-learn information waits for the next user event.
    bool isImplicitLearnedInfoPending() const { return m_bImplicitLearnedInfoPending.load(); }

protected:
    void onDatabaseSet() override;
    void saveViewState(QZ::GP::Stream& stream) override;
    void loadViewState(QZ::GP::Stream& stream) override;
    // Tells the user that a controller was learned by itself ("New
    // Controller detected!"), until the user ticks the box that keeps it
    // away; shown without a loop of its own.
    virtual void showImplicitLearnedInfo();

private:
    void closeMenus();
    template <class TFingerprint>
    bool assignFromTargetMenu(const QZ::GP::Point& point, TFingerprint fingerprint, tTargetAssigned done);

    static UIA::DragDropFormat s_aComponentDDFormat;
    GUI::KorvaneFormManagerBase* m_pFormManager = nullptr;
    std::atomic<bool> m_bImplicitLearnedInfoPending{false};
    std::atomic<bool> m_bHideOverlayPending{false};
    std::unique_ptr<GUI::DNDShadowControl> m_pDNDShadow;
    // The global preferences page redraws (the notice's choice shows there).
    void invalidateGlobalPreferences();
    // The about box while it is (or was last) shown, with its resources.
    struct AboutScreen;
    std::unique_ptr<AboutScreen> m_pAboutScreen;
    // The target menu while it is up: its menus, its commands' parameters.
    struct TargetMenu;
    std::unique_ptr<TargetMenu> m_pTargetMenu;
    GUI::DragDropComponent m_aDNDComponentData;
    QZ::XGL::PopupMenuControl m_aContextMenu;
    QZ::XGL::ControlListener* m_pContextMenuListener = nullptr;
    GUI::RTControlMenus m_aRTControlMenus;
};

} // namespace QZ::VANE::DB
