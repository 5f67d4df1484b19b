// korvane-assign-shots OUT_FOLDER SKIN_CONTAINER: the preferences panel on
// each of its pages (assign-global.png, assign-presets.png,
// assign-controllers.png, assign-editors.png with rows in both editors), an abstract controller's row and a preset
// selector's row filled with sample texts (assign-aelrow.png,
// assign-presetrow.png) and the modulation amount cell
// (assign-amount-row.png), the envelope editor (assign-envelope.png) and the modifiers' panels
// (panel-<table ID>-<view>.png), drawn offscreen from the built skin by the
// product's classes. Exits non-zero when a form cannot be drawn or written.
#include "gp/src/Common/Region_GP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelope_GUI.h"
#include "src/database/AELayer_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/RemoteControlDatabase_DB.h"
#include "src/gui/Assignment/AELMinMaxSlider_GUI.h"
#include "src/gui/Assignment/RegisterAssignmentClasses_GUI.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "src/gui/Preferences/PreferencesForm_GUI.h"
#include "tools/common/PicturePng.h"
#include "tools/common/SkinShots.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Controls/TextPanelControl_XGL.h"
#include "xgl/src/Controls/ValueEditControl_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// Draws the product's forms offscreen and saves each as a PNG in the output folder. After the skin
// is started and the assignment classes are registered, main opens each form by its number through
// one shared ResourceManager, fills in sample values where needed and passes it to write. A form
// that cannot be opened or written clears ok but does not stop the run, so the remaining pictures
// are still tried and the exit code tells of the failure at the end. Every form lives in an inner
// block, so it is gone before the resources and the shared tables are released.
bool write(QZ::XGL::Form& form, const std::filesystem::path& path)
{
    const QZ::GP::Point size = form.getVisibleSize();
    QZ::UIA::Picture surface;
    if (size.x <= 0 || size.y <= 0 || !surface.setSize(size.x, size.y, true))
        return false;
    // Whatever the form does not paint keeps this colour in the picture.
    surface.clear(0xFF000000);
    form.onDraw(surface, QZ::GP::Region(QZ::GP::Rect(0, 0, size.x, size.y)));
    if (korvane_tools::writePicturePng(surface, path.string()))
        return true;
    std::fprintf(stderr, "korvane-assign-shots: cannot write %s\n", path.string().c_str());
    return false;
}

void setText(QZ::XGL::Form& form, uint32_t id, const char* text)
{
    // A control that is missing or of another class fails both casts, and the text is then
    // silently dropped.
    QZ::XGL::Control* control = form.getControl(id);
    if (auto* panel = dynamic_cast<QZ::XGL::TextPanelControl*>(control))
        panel->setText(text);
    else if (auto* edit = dynamic_cast<QZ::XGL::TextEditControl*>(control))
        edit->setText(text);
}

// A form of the skin made as a plain form (its sub-forms by their classes).
bool open(QZ::XGL::Form& form, QZ::XGL::ResourceManager& resources, uint32_t id)
{
    form.setResourceManager(&resources);
    // The resource manager has to be set before create, which looks the form up by its number.
    // When create fails, init is not run.
    if (!form.create(id) || !form.init()) {
        std::fprintf(stderr, "korvane-assign-shots: skin form %u cannot be made\n", id);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // A wrong call exits with 2, which keeps it apart from 1 for a failed start or picture.
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane-assign-shots OUT_FOLDER SKIN_CONTAINER\n");
        return 2;
    }
    // Declared first, so it is destroyed last, after the forms and after the clean-up calls at the
    // end of main.
    korvane_tools::SkinShotModule module;
    const std::filesystem::path out = argv[1];
    if (!korvane_tools::startSkinShots("korvane-assign-shots", argv[2], out))
        return 1;
    // Has to come before the first open, because forms make their sub-forms by class.
    QZ::VANE::GUI::registerAssignmentClasses();
    bool ok = true;
    {
        QZ::XGL::ResourceManager resources;
        resources.init(1, 1);
        {
            QZ::VANE::GUI::PreferencesForm panel;
            // The &= does not short-circuit: the right side runs even when ok is already false,
            // and a later success cannot set ok back to true.
            ok &= open(panel, resources, 42);
            panel.resize(QZ::GP::Point(200, 460));
            const std::pair<int, const char*> pages[] = {
                {0, "assign-global.png"}, {1, "assign-presets.png"}, {2, "assign-controllers.png"}};
            for (const auto& [page, file] : pages) {
                // One panel serves all three pictures; only the open page changes between them.
                panel.setOpenPage(page);
                ok &= write(panel, out / file);
            }
        }
        {
            // Both editors with rows: three controllers, a numbered preset
            // selector and the fixed selectors of a fresh layer.
            QZ::VANE::DB::Database database;
            if (database.init()) {
                // The layer is filled before the database is announced, so the panel meets the
                // finished set of rows.
                QZ::VANE::DB::AELayer& layer = database.getRealTimeControlDB()->getRemoteControlDB().getAELayer();
                for (int i = 0; i < 3; ++i)
                    layer.addPedal();
                layer.addPresetSelect();
                QZ::VANE::GUI::PreferencesForm panel;
                ok &= open(panel, resources, 42);
                panel.resize(QZ::GP::Point(200, 460));
                database.announceDatabase(&panel);
                panel.setOpenPage(2);
                QZ::UIA::TimerEventData tick;
                // No event loop runs in this tool, so one timer event is sent by hand to let the
                // panel do its timed work before it is drawn.
                panel.sendEvent(QZ::UIA::eEvtTimer, &tick);
                ok &= write(panel, out / "assign-editors.png");
                // The panel outlives deInit, as its scope ends only after it. Its controls are
                // therefore removed first, while the database they were given still stands.
                panel.removeAllControls();
                database.deInit();
            }
        }
        {
            QZ::XGL::Form row;
            if (open(row, resources, 46)) {
                setText(row, 9, "CONTROLLER 1");
                setText(row, 3, "MIDI CC 7");
                setText(row, 32, "ZERUZ AMP");
                setText(row, 33, "BASS");
                setText(row, 26, "2.00");
                setText(row, 27, "8.00");
                if (auto* slider = dynamic_cast<QZ::VANE::GUI::AELMinMaxSlider*>(row.getControl(11))) {
                    // On a scale of 0 to 10, 0.2 and 0.8 match the texts 2.00 and 8.00 set above;
                    // nothing links them, so change both together.
                    slider->setMin(0.2f);
                    slider->setMax(0.8f);
                }
                ok &= write(row, out / "assign-aelrow.png");
            } else {
                ok = false;
            }
        }
        {
            QZ::XGL::Form row;
            if (open(row, resources, 248)) {
                setText(row, 9, "PRESET 5");
                setText(row, 3, "KEY A");
                // This control takes a typed value, so the 5 is passed as an integer; it agrees
                // with the name PRESET 5.
                if (auto* number = dynamic_cast<QZ::XGL::ValueEditControl*>(row.getControl(2)))
                    number->setValue(QZ::XGL::Value(5, QZ::XGL::eValueModeInt), false, 0, nullptr, true);
                ok &= write(row, out / "assign-presetrow.png");
            } else {
                ok = false;
            }
        }
        {
            QZ::XGL::Form cell;
            if (open(cell, resources, 360)) {
                setText(cell, 1, "LFO 2");
                // The slider's 0.5 and the 25.0 below are set separately; neither is worked out
                // from the other.
                if (auto* slider = dynamic_cast<QZ::XGL::SelectorControl*>(cell.getControl(18)))
                    slider->setValue(0.5f);
                if (auto* percent = dynamic_cast<QZ::XGL::ValueEditControl*>(cell.getControl(5)))
                    percent->setValue(QZ::XGL::Value(25.0f), false, 0, nullptr, true);
                ok &= write(cell, out / "assign-amount-row.png");
            } else {
                ok = false;
            }
        }
        {
            // The modifiers' panels as their forms lay them out.
            const struct {
                uint32_t form;
                const char* file;
            } panels[] = {{380, "panel-59000-small.png"}, {379, "panel-59000-mid.png"},
                          {392, "panel-61000-small.png"}, {391, "panel-61000-mid.png"},
                          {413, "panel-61000-big.png"},   {414, "panel-68000-small.png"},
                          {345, "panel-68000-mid.png"},   {368, "panel-57000-small.png"},
                          {367, "panel-57000-mid.png"},   {374, "panel-58000-small.png"},
                          {373, "panel-58000-mid.png"}};
            // Stands outside the loop because the editor is handed its address: the data has to
            // outlive each form that shows it.
            QZ::VANE::COMP::MultiStepEnvelopeData envelope;
            envelope.gridMode = false;
            envelope.dataScale = 3.0f;
            for (const auto& panel : panels) {
                QZ::XGL::Form form;
                if (!open(form, resources, panel.form)) {
                    ok = false;
                    continue;
                }
                // Only a form whose control 3 is an envelope editor enters here. The file name is
                // fixed, so if several forms had one, the last picture would remain.
                if (auto* editor = dynamic_cast<QZ::VANE::GUI::MultiStepEnvelope*>(form.getControl(3))) {
                    editor->setFontResource(21);
                    editor->setEnvelopeData(&envelope);
                    editor->applyDefaultValues();
                    editor->setCursorPosition(400.0f);
                    editor->setSelection(1);
                    QZ::UIA::Picture surface;
                    const QZ::GP::Rect& r = editor->getPosition();
                    // The size is the editor's right and bottom edge, not its width and height,
                    // because it draws at its place within the form. An editor from (10, 20) to
                    // (110, 70) needs a picture of 110 by 70.
                    surface.setSize(r.x2, r.y2, true);
                    surface.clear(0xFF1C1F23);
                    editor->onDraw(surface, QZ::GP::Region(r));
                    ok &= korvane_tools::writePicturePng(surface, (out / "assign-envelope.png").string());
                }
                // Written after the editor has its sample data, so the panel's own picture shows
                // the envelope as well.
                ok &= write(form, out / panel.file);
            }
        }
        // By now every form that used these resources has been destroyed.
        resources.deInit();
    }
    QZ::VANE::GUI::deInitVaneControls();
    QZ::UIA::s_theResourceMap.clear();
    QZ::GP::Region::deInit();
    return ok ? 0 : 1;
}
