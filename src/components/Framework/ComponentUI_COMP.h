// The base of every component panel: a scrollable form shown in the rack
// view, bound to one component. It gives all panels the same header
// (on/off switch and lamp, the three view switches, the delete switch, the
// local-preset name field and menu), the component's right-click menu, the
// mouse handling of the panel background (select, double click between the
// small and the stored view, drag to move the component) and the list of
// capsule pollers that link the panel's controls to the component's
// parameters.
//
// A panel class says which header controls its form has by overriding the
// ID operations (each answers -1, no such control, in the base) and binds
// its parameter controls in registerParameterControls, for example:
//
//     void AmpMidUI::registerParameterControls()
//     {
//         ComponentUI::registerParameterControls(); // "On/Off"
//         connectPoller(12, "Gain");
//         connectPoller(13, "Bass");
//     }
//
// The base itself is a complete panel: a type without panel classes shows
// it on the form of its view, with no header controls and nothing bound.
//
// Main thread only; the poller lock guards the poller list against a
// disconnect while it is walked.
#pragma once

#include "gp/src/Common/CriticalSection_GP.h"
#include "src/database/DatabaseOwner_DB.h"
#include "src/gui/EasyScrollableForm_GUI.h"
#include "xgl/src/Controls/ControlListener_XGL.h"

#include <list>
#include <string>
#include <vector>

namespace QZ::XGL {
struct ControlEventData;
class Control;
class PopupMenuControl;
}
namespace QZ::VANE::AUDIO {
class RackBlocker;
}
namespace QZ::VANE::DB {
class UIDatabaseKV;
class LocalPresetsDB;
}
namespace QZ::VANE::GUI {
class CapsulePoller;
}

namespace QZ::VANE::COMP {

class Component;
class ComponentAudioData;
class ParameterBase;

class ComponentUI : public QZ::VANE::DB::DatabaseOwner, public QZ::VANE::GUI::EasyScrollableForm {
public:
    // What an empty preset name field shows, dimmed.
    static constexpr const char* kNoPresetHint = "<no preset>";

    // The right-click menu's entry IDs.
    enum eMenuCommand : int {
        eMenuMinimize = 0,
        eMenuNormal = 1,
        eMenuExpert = 2,
        eMenuDelete = 3,
        eMenuSwitch = 4,
        eMenuCut = 5,
        eMenuCopy = 6,
        eMenuPaste = 7,
        eMenuSelectAll = 8,
        eMenuClear = 9,
    };
    // User data of the preset menu's command entries (presets are 0..n-1).
    static constexpr int kPresetSaveAs = -16; // names a new preset in the field, stored at its Return
    static constexpr int kPresetSave = -15;
    static constexpr int kPresetOverwrite = -14;
    static constexpr int kPresetDelete = -13;
    static constexpr int kPresetNone = -12; // the line that says no preset is stored yet
    // The preset menu's texts.
    static constexpr const char* kNoPresetsStored = "no presets stored";
    static constexpr const char* kSaveAs = "save as...";
    // The skin's overlay background picture, behind the context menu.
    static constexpr uint32_t kOverlayBGPictureID = 919;
    // The mouse must move this far (squared pixels) for a drag; a release
    // nearer than this to the press is a click.
    static constexpr int kDragDistanceSquared = 25;

    ComponentUI();
    ~ComponentUI() override;

    virtual bool onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data);
    bool init() override;
    void deInit() override;
    // The component forwards its panels' control events here.
    virtual bool onControlEvent(unsigned controlID, unsigned event, QZ::XGL::ControlEventData* data);
    // Lets go of every parameter: each poller is reset, the list emptied.
    virtual void disconnect();
    virtual void onSuspend() {}
    virtual void onResume() {}
    virtual void onParameterChanged(ParameterBase* parameter) { (void)parameter; }
    virtual void startDragNDrop();
    virtual void removeComponent();
    // Binds the on/off switch and lamp to "On/Off" for components that can
    // be suspended; panel classes call it first, then bind their controls.
    virtual void registerParameterControls();
    bool onMouseLDblClick(QZ::GP::Point point, unsigned long modifiers) override;
    bool onMouseLDown(QZ::GP::Point point, unsigned long modifiers) override;
    bool onMouseLUp(QZ::GP::Point point, unsigned long modifiers) override;
    bool onMouseRDown(QZ::GP::Point point, unsigned long modifiers) override;
    bool onMouseLDrag(QZ::GP::Point from, QZ::GP::Point to, unsigned long modifiers) override;
    virtual bool fillContextMenu(QZ::XGL::PopupMenuControl& menu, const QZ::GP::Point& point);
    virtual bool onContextMenuCommand(const std::list<int>& path, const QZ::XGL::PopupMenuControl& menu);
    virtual int getPresetNameTextEditID() const { return -1; }
    virtual int getPresetButtonMenuID() const { return -1; }
    virtual int getSwitchToSmallViewID() const { return -1; }
    virtual int getSwitchToMidViewID() const { return -1; }
    virtual int getSwitchToBigViewID() const { return -1; }
    virtual int getDeleteComponentSwitchID() const { return -1; }
    virtual int getOnOffSwitchID() const { return -1; }
    virtual int getOnOffLamp() const { return -1; }
    // After a preset of the rack or of the component was loaded: the name
    // field shows the template name, else the last chosen local preset.
    virtual void onPresetLoad();
    // Copies the text of the preset name field; false without such a field.
    virtual bool getPresetNameTextEditValue(std::string& text) const;

    // ---- binding
    void setComponent(Component* component) { m_pComponent = component; }
    Component* getComponent() const { return m_pComponent; }
    bool hasComponent() const { return m_pComponent != nullptr; }
    void resetComponent() { m_pComponent = nullptr; }
    ComponentAudioData* getAudioData(QZ::VANE::AUDIO::RackBlocker& blocker) const;
    void addPoller(QZ::VANE::GUI::CapsulePoller* poller);
    size_t getNumPollers() const { return m_aPollers.size(); }
    void setupRTASAutomationConnection(QZ::XGL::Control* control, ParameterBase* parameter);
    // Binds the poller of the form's control with the ID to the parameter
    // of the component's audio unit with that display name, adds it to the
    // list and connects the control to host automation. False (nothing
    // bound) when the control carries no poller or the parameter is unknown.
    bool connectPoller(unsigned long controlID, const char* parameterName);
    // The same for a control of a known class.
    template <class ControlType>
    struct ConnectCapsulePoller {
        static bool connect(ComponentUI* panel, unsigned long controlID, const char* parameterName)
        {
            return panel->connectPoller(controlID, parameterName);
        }
    };

    // ---- controls by ID; each does nothing without the control
    void setButtonValue(unsigned id, bool value);
    void setTextEditText(unsigned id, const std::string& text);
    void setSelectorValue(unsigned id, float value);
    void setValueEditValue(unsigned id, float value);
    void setButtonMenuIndex(unsigned id, int index);
    void setLabelText(unsigned id, const std::string& text);
    // Visibility and enabled state together.
    void show(unsigned id, bool visible);
    void disable(unsigned id, bool disabled);
    // Not -1, on the form, visible and enabled.
    bool isControlUsable(int id) const;

    // ---- local presets
    std::string getTextEditText() const;
    // Not empty and holding at least one ASCII letter.
    static bool isPresetNameValid(const std::string& name);
    bool isUserDataAPreset(int userData) const;
    int getSelectedMenuIndex() const;
    int getButtonMenuIndexForUserData(int userData) const;
    bool isNameInMenu(const std::string& name) const;
    void setLastMenuEntrySelected();
    void fillPresetMenu();
    void loadPreset();
    void savePreset();
    void overwritePreset();
    void removePreset();
    void doPresetNext() { doPresetUpDownStep(1); }
    void doPresetPrev() { doPresetUpDownStep(-1); }
    void doPresetUpDownStep(int step);

    // The UI database's context menu and drag machinery; null without one.
    QZ::VANE::DB::UIDatabaseKV* getUIDatabaseKV() const;

protected:
    bool internalEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data);
    // Whether the control ID is the header control the ID operation names.
    static bool isHeaderID(unsigned controlID, int headerID) { return headerID >= 0 && int(controlID) == headerID; }

private:
    // Routes the events of the form's controls (and of the context menu)
    // through the component, which hands them to its current panel.
    struct ControlForwarder : QZ::XGL::ControlListener {
        explicit ControlForwarder(ComponentUI& panel) : m_rPanel(panel) {}
        bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;
        ComponentUI& m_rPanel;
    };

    void switchViewMode(int mode);
    void selectComponent(unsigned long modifiers);
    void switchOnOff();
    // The header's tooltips, and the preset name field's hint while no
    // local preset names the panel's settings.
    void setHints();
    void setHint(int id, const char* text);
    void styleMenuLevel(QZ::XGL::Control* level);
    QZ::VANE::DB::LocalPresetsDB* getLocalPresets() const;
    int getNumPresets() const;
    std::string getPresetName(int number) const;
    int getMenuUserData(int index) const;
    void selectMenuEntry(int index);
    void loadPresetAtMenuIndex(int index);
    // "save as...": the name field proposes a name not stored yet, selected
    // for typing; its Return stores the preset under the name.
    void startNamingPreset();
    std::string proposePresetName() const;
    // The name field's commit and end while a preset is being named.
    bool onPresetNameEvent(unsigned controlID, unsigned event);

    Component* m_pComponent = nullptr;
    bool m_bSaveOnNameCommit = false;
    std::vector<QZ::VANE::GUI::CapsulePoller*> m_aPollers; // not owned
    QZ::GP::CriticalSection m_aPollerLock;
    QZ::GP::Point m_mouseDownPoint;
    ControlForwarder m_aForwarder{*this};
};

} // namespace QZ::VANE::COMP
