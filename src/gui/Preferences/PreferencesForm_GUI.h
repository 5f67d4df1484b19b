// The preferences panel of the left frame (form 42): three page switches and
// the three pages they show, the global page, the preset manager page and
// the controller page. The panel remembers the open page in "PreferencesPage";
// a click on a switch shows its page without changing the remembered one.
#pragma once

#include "src/database/DatabaseOwner_DB.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <cstdint>

namespace QZ::VANE::GUI {

class GlobalPreferences;
class ControllerPreferences;

class PreferencesForm : public QZ::XGL::Form, public QZ::XGL::ControlListener, public QZ::VANE::DB::DatabaseOwner {
public:
    static constexpr const char* kPageKey = "PreferencesPage";
    // The page switches and the sub-form controls that hold the pages.
    enum eControl : uint32_t {
        eGlobalSwitch = 3,
        ePresetsSwitch = 8,
        eControllerSwitch = 7,
        eGlobalPage = 4,
        ePresetsPage = 5,
        eControllerPage = 6,
    };
    // The pages end this far above the panel's bottom edge.
    static constexpr int32_t kBottomMargin = 20;

    PreferencesForm();
    ~PreferencesForm() override;

    static const char* getName() { return "PreferencesForm"; }
    static QZ::XGL::Form* create() { return new PreferencesForm(); }

    bool init() override;
    void resize(const QZ::GP::Point& size) override;
    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;
    void onDatabaseSet() override;

    int32_t getOpenPage() const { return m_iOpenPage; }
    // Remembers the page and, once initialised, shows it (0, 1, 2; any other
    // number shows nothing new).
    void setOpenPage(int32_t page);
    // Shows the page of a switch (3, 8 or 7; any other ID hides every page).
    void switchDialog(uint32_t switchID);

    GlobalPreferences* getGlobalPreferences() const;
    ControllerPreferences* getControllerPreferences() const;

private:
    QZ::XGL::Form* pageForm(uint32_t controlID) const;
    void resizeSubForm(uint32_t controlID);

    int32_t m_iOpenPage = 0;
};

} // namespace QZ::VANE::GUI
