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

    // While the editor is open its idle runs the instance's main-thread
    // work, so parameter notifications reach the panels on the editor's
    // thread, never beside a rebuild of the rack.
    void onEditorOpen() override;
    void onEditorClose() override;
    void onIdle() override;
    void createAndAddForms() override;
    bool onEvent(uint32_t event, UIA::EventData* data) override;
    GUI::KorvaneFormManagerKV& getKorvaneFormManager() const;
    // Ties a form manager to the instance of the plug-in interface: the
    // instance's UI database gets it and it gets the instance's database.
    // The stand-alone main window's form manager is tied the same way.
    static void attachToInstance(GUI::KorvaneFormManagerKV& forms, QZ::RTAS::Synth* synth);
};

} // namespace QZ::VANE::APP
