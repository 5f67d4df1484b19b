// The controller page of the preferences panel: load, save and save-as of
// the controller assignment scheme with the scheme's path in a label, and
// the two assignment editors (abstract controllers above, preset and bank
// selectors below) divided by a draggable bar.
#pragma once

#include "src/database/DatabaseOwner_DB.h"
#include "src/gui/Preferences/PreferencesFileDialog_GUI.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <cstdint>
#include <string>

namespace QZ::VANE::DB {
class AELayer;
}

namespace QZ::VANE::GUI {

class AELEditor;

class ControllerPreferences : public QZ::XGL::Form, public QZ::XGL::ControlListener, public QZ::VANE::DB::DatabaseOwner {
public:
    enum eControl : uint32_t {
        eUpperEditor = 1,
        eLoad = 2,
        eLowerEditor = 3,
        eSchemePath = 4,
        eSave = 5,
        eSaveAs = 6,
        eResizeBar = 8,
    };
    static constexpr float kMinRatio = 0.2f;
    static constexpr float kMaxRatio = 0.8f;
    static constexpr const char* kLoadCaption = "Load controller assignments...";
    static constexpr const char* kSaveCaption = "Save controller assignments...";
    static constexpr const char* kSaveFailedText = "Sorry, the Controller preferences could not be saved.";

    ControllerPreferences() = default;
    ~ControllerPreferences() override;

    static const char* getName() { return "ControllerPreferences"; }
    static QZ::XGL::Form* create() { return new ControllerPreferences(); }

    bool init() override;
    void resize(const QZ::GP::Point& size) override;
    void onDatabaseSet() override;
    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;

    // Both editors refresh their rows at their next tick.
    void updateAssignments();
    void updateLabel();
    // The divider's top at y (page coordinates), as a share of the page
    // height kept within 0.2..0.8.
    void setResizeBarPosition(int32_t y);
    float getResizeBarRatio() const { return m_fRatio; }

    void loadSheme();
    void saveSheme();
    void saveShemeAs();

    AELEditor* getEditor(uint32_t controlID) const;

protected:
    // Asks for a scheme file to open (action 0) or save (1); chosen hears
    // its full name once the user confirmed. False when nothing could be
    // asked.
    virtual bool askSchemeFile(const char* caption, int action, tChosenPath chosen);

private:
    QZ::VANE::DB::AELayer* getLayer() const;
    // Writes the scheme to path; true on success.
    bool writeScheme(const std::string& path);

    float m_fRatio = 0.5f;
};

} // namespace QZ::VANE::GUI
