// The editor window content the host shows: an RTAS editor whose form
// manager is the product's main-window form manager. Creating the forms
// also ties the form manager to the instance's database.
#pragma once

#include "rtas/Editor_RTAS.h"

namespace QZ::VANE::GUI {
class KorvaneFormManagerKV;
}

namespace QZ::VANE::APP {

class KorvaneEditor : public QZ::RTAS::Editor {
public:
    explicit KorvaneEditor(QZ::XGL::ResourceManager* resources);
    ~KorvaneEditor() override;

    void onEditorOpen() override;
    void createAndAddForms() override;
    bool onEvent(uint32_t event, UIA::EventData* data) override;
    GUI::KorvaneFormManagerKV& getKorvaneFormManager() const;
};

} // namespace QZ::VANE::APP
