// The preset manager page of the preferences panel: the folder of the
// preset banks and the folder of the per-component presets, each shown in a
// label and chosen with a folder dialog.
#pragma once

#include "src/database/DatabaseOwner_DB.h"
#include "src/gui/Preferences/PreferencesFileDialog_GUI.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <cstdint>
#include <string>

namespace QZ::VANE::GUI {

class PresetsPreferences : public QZ::XGL::Form, public QZ::XGL::ControlListener, public QZ::VANE::DB::DatabaseOwner {
public:
    static constexpr const char* kComponentPresetsKey = "ComponentsPresetDatabase";
    enum eControl : uint32_t { eBankFolder = 5, eChooseBankFolder = 6, eChooseComponentFolder = 8, eComponentFolder = 10 };

    PresetsPreferences() = default;
    ~PresetsPreferences() override;

    static const char* getName() { return "PresetsPreferences"; }
    static QZ::XGL::Form* create() { return new PresetsPreferences(); }

    bool init() override;
    void setVisible(bool visible) override;
    void invalidate(uint32_t aspects) override;
    using QZ::XGL::Form::invalidate;
    void onDatabaseSet() override;
    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;

    void updateButtonStates();
    // Asks for a folder; chosen hears it once the user chose one. False when
    // nothing could be asked.
    virtual bool selectDirectory(const char* caption, tChosenPath chosen);

private:
    void chooseBankFolder();
    void chooseComponentFolder();
};

} // namespace QZ::VANE::GUI
