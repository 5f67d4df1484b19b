/*
 * Connects the editor window to the plug-in instance behind it. Two lookup helpers find the
 * instance's database owner and its audio class by dynamic cast and answer null when there is
 * none, so the steps that need them are skipped. Creating the forms registers the form manager
 * with the UI database and announces the database to it; the destructor withdraws that
 * registration. Between open and close the window's idle drives serviceIdle in place of the
 * instance's own service.
 */
#include "src/Products/Korvane/KorvaneEditor_APP.h"

#include "rtas/Synth_RTAS.h"
#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"
#include "src/database/Database_DB.h"
#include "src/database/HostAutomationDB_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/SettingsFiles_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/gui/KorvaneFormManagerKV_GUI.h"

namespace QZ::VANE::APP {

namespace {

// The instrument's part that holds the instance's database.
DB::DatabaseOwner* databaseOwnerOf(const QZ::RTAS::Synth* synth)
{
    auto* owner = synth != nullptr ? dynamic_cast<DB::DatabaseOwner*>(synth->getInstrument()) : nullptr;
    // An owner without a database counts as no owner, so callers may use getDatabasePtr() without
    // a null test of their own.
    return owner != nullptr && owner->getDatabasePtr() != nullptr ? owner : nullptr;
}

AUDIO::KorvaneAudioClassBase* audioClassOf(const QZ::RTAS::Synth* synth)
{
    return synth != nullptr ? dynamic_cast<AUDIO::KorvaneAudioClassBase*>(synth->getInstrument()) : nullptr;
}

} // namespace

KorvaneEditor::KorvaneEditor(QZ::XGL::ResourceManager* resources)
    : Editor(resources, new GUI::KorvaneFormManagerKV())
{
}

KorvaneEditor::~KorvaneEditor()
{
    if (!isNull())
        destroy();
    GUI::KorvaneFormManagerKV& forms = getKorvaneFormManager();
    DB::Database* database = forms.getDatabasePtr();
    // The UI database may have been given another form manager through attachToInstance since;
    // only a registration that is still this editor's is withdrawn.
    if (database != nullptr && database->getUIDatabase() != nullptr &&
        database->getUIDatabase()->getFormManager() == &forms)
        database->getUIDatabase()->resetFormManager();
}

GUI::KorvaneFormManagerKV& KorvaneEditor::getKorvaneFormManager() const
{
    return static_cast<GUI::KorvaneFormManagerKV&>(*getFormManager());
}

void KorvaneEditor::createAndAddForms()
{
    GUI::KorvaneFormManagerKV& forms = getKorvaneFormManager();
    forms.createAndAddForms();
    attachToInstance(forms, getSynth());
}

void KorvaneEditor::attachToInstance(GUI::KorvaneFormManagerKV& forms, QZ::RTAS::Synth* synth)
{
    if (DB::DatabaseOwner* owner = databaseOwnerOf(synth)) {
        if (DB::UIDatabaseBase* ui = owner->getDatabasePtr()->getUIDatabase())
            ui->setFormManager(&forms);
        owner->announceDatabase(forms);
    }
}

void KorvaneEditor::onEditorOpen()
{
    GUI::KorvaneFormManagerKV& forms = getKorvaneFormManager();
    forms.onDraw(*forms.getDrawPicture(), false);
    forms.doLayout(nullptr);
    invalidate();
    // Comes after the draw and layout calls: from here on the rounds run from onIdle, and a round
    // the service has under way is waited for first.
    if (AUDIO::KorvaneAudioClassBase* audio = audioClassOf(getSynth()))
        audio->setIdleFromEditor(true);
}

void KorvaneEditor::onEditorClose()
{
    if (DB::DatabaseOwner* owner = databaseOwnerOf(getSynth())) {
        // A gesture the user began is over when the editor goes: the host
        // hears its release now, not at the next open.
        if (DB::RealTimeControlDB* control = owner->getDatabasePtr()->getRealTimeControlDB())
            if (DB::HostAutomationDB* automation = control->getHostAutomationDB())
                automation->releaseAllTouches();
        // The learned controllers and the fixed settings reach their files
        // now: a host may end the instance without de-initialising it.
        DB::SettingsFiles::saveChanged(owner->getDatabasePtr());
    }
    // Stands outside the database test, so the service gets its rounds back even without a
    // database; otherwise nobody would call serviceIdle once the window's idle stops.
    if (AUDIO::KorvaneAudioClassBase* audio = audioClassOf(getSynth()))
        audio->setIdleFromEditor(false);
}

void KorvaneEditor::onIdle()
{
    if (AUDIO::KorvaneAudioClassBase* audio = audioClassOf(getSynth()))
        audio->serviceIdle();
}

bool KorvaneEditor::onEvent(uint32_t event, UIA::EventData* data) { return Editor::onEvent(event, data); }

} // namespace QZ::VANE::APP
