// The selected preset's attributes (name, three categories, author,
// favourite, date of the last change, info) shown on a small skin form;
// every committed edit is written back at once as one undo step "change
// properties". The name mark (0x1F) shows as a blank.
#pragma once

#include "src/pm/GUI/BrowserSubForm_PM.h"

#include <ctime>
#include <string>

namespace QZ::PM::MGR {
class Preset;
}

namespace QZ::PM::GUI {

class PresetPropertyPage : public BrowserSubForm {
public:
    PresetPropertyPage();
    static const char* getClassID() { return "PresetPropertyPage"; }
    static QZ::XGL::Control* createControl() { return new PresetPropertyPage(); }

    virtual uint32_t getCloseID() const { return kNone; }
    virtual uint32_t getNameID() const { return kNone; }
    virtual uint32_t getCat1ID() const { return kNone; }
    virtual uint32_t getCat2ID() const { return kNone; }
    virtual uint32_t getCat3ID() const { return kNone; }
    virtual uint32_t getAuthorID() const { return kNone; }
    virtual uint32_t getIsFavouriteID() const { return kNone; }
    virtual uint32_t getLastChangeID() const { return kNone; }
    virtual uint32_t getInfoID() const { return kNone; }

    void onInit(QZ::XGL::Form* form) override;
    void invalidate(uint32_t aspects) override;
    bool onControlEvent(uint32_t id, uint32_t event, QZ::XGL::ControlEventData* data) override;

    void initCategoryMenus();
    void updateControlValues();
    void resetPage();
    // Writes the page into the preset (null: the selected preset).
    void saveValuesToPreset(MGR::Preset* preset);
    // The stored time (seconds since 1970) in local time, in the C
    // library's 24-character form (thread-safe).
    static std::string getDateString(long time);

protected:
    virtual uint32_t getInfoScrollbarColor() const { return 0xDD85E1E1; }

private:
    uint32_t categoryID(int index) const;
    bool m_bUpdating = false;
};

} // namespace QZ::PM::GUI
