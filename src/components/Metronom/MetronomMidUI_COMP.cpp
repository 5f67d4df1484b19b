/*
 * Ties the metronome's full panel to its audio unit. init fills the controls, and from then on
 * each timer tick polls the unit for a flash, the tempo, the metre, new samples and the beat;
 * tempo, metre and beat are written to the form only when they differ from the value remembered
 * from the last write. User input goes the other way, from a control event or the file dialog to
 * the unit, and its result comes back to the form through that polling. The unit is looked up anew
 * at each use and can be null, so every use checks it.
 */
#include "src/components/Metronom/MetronomMidUI_COMP.h"

#include "src/Products/Korvane/KorvaneAppModuleBase_APP.h"
#include "src/Products/Korvane/TargetInfo_DB.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/components/Metronom/MetronomAU_COMP.h"
#include "src/components/Metronom/MetronomAudioData_COMP.h"
#include "src/components/Metronom/MetronomSmallUI_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/UIDatabaseKV_DB.h"
#include "src/gui/Tools/ToolPanelLinks_GUI.h"
#include "src/gui/Tools/ToolPanelMenus_GUI.h"
#include "src/gui/Tools/ToolPanelTexts_GUI.h"
#include "uia/src/Services/FileDialog_UIA.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"

#include <string>

namespace QZ::VANE::COMP {

namespace {
constexpr const char* kMetronomeContent = "Metronome Content";
}

MetronomAU* MetronomMidUI::getAudioPart() const { return MetronomSmallUI::audioOf(*this); }

void MetronomMidUI::setMetrum(int index)
{
    if (MetronomAU* audio = getAudioPart())
        audio->setMetrumIndex(index);
}

bool MetronomMidUI::init()
{
    const bool done = ComponentUI::init();
    // The menu is cleared first so that a second init does not double its entries. Entries go in
    // by metre index, and that must stay so: updateUIControls selects an entry by metre index, and
    // a menu choice is passed back as one.
    if (auto* menu = dynamic_cast<QZ::XGL::ButtonMenuControl*>(getControl(kMetreMenu))) {
        menu->getPopupMenu().clear();
        if (MetronomAU* audio = getAudioPart())
            for (int i = 0; i < audio->getNumMetrums(); ++i)
                menu->getPopupMenu().addEntry(audio->getMetrum(i).name, nullptr, 0);
    }
    disable(kLamp, true);
    disable(kIndicator, true);
    showSampleNames();
    QZ::VANE::GUI::ToolPanelLinks::setHint(*this, kHide, "Hide Metronome");
    QZ::VANE::GUI::ToolPanelLinks::setHint(*this, kSync,
                                           QZ::VANE::DB::TargetInfo::isStandalone()
                                               ? "Sync Metronome to external MIDI Clock"
                                               : "Sync Metronome to Host Tempo");
    QZ::VANE::GUI::ToolPanelLinks::setHint(*this, kOnOff, "Start/Stop Metronome");
    QZ::VANE::GUI::ToolPanelLinks::setHint(*this, kMute, "Mute Metronome");
    // Forgetting the shown values makes the updateUIControls below write them to the form. With
    // the members' initial 120, for example, a unit standing at 120 BPM would count as unchanged
    // and the tempo field would stay unwritten.
    m_nLastBeat = -1;
    m_fLastBPM = -1.0f;
    m_nLastMetrum = -1;
    updateUIControls();
    return done;
}

void MetronomMidUI::registerParameterControls()
{
    ComponentUI::registerParameterControls();
    connectPoller(kTap, "Tap");
    connectPoller(kSync, "Sync");
    connectPoller(kTempo, "Tempo");
    connectPoller(kVolume, "Volume");
    connectPoller(kMute, "Mute");
    // A control that the form lacks, or that has another type, gives null here; flash, onTimer and
    // updateUIControls check for that.
    m_pBeatIndicator = dynamic_cast<QZ::XGL::SelectorControl*>(getControl(kIndicator));
    m_pFlashLamp = dynamic_cast<QZ::XGL::SelectorControl*>(getControl(kLamp));
    // onParameterChanged reacts only to later changes, so the state Sync has now is applied here.
    enableTapBySync();
}

// Keeps Tap disabled while Sync is on, a state in which the audio data ignores setBPM anyway.
// Without a unit or its "Sn" parameter the control stays as it is.
void MetronomMidUI::enableTapBySync()
{
    MetronomAU* audio = getAudioPart();
    ParameterBase* sync = audio != nullptr ? audio->findParameterByID("Sn") : nullptr;
    if (sync == nullptr)
        return;
    bool on = false;
    sync->getValue(on);
    disable(kTap, on);
}

void MetronomMidUI::onParameterChanged(ParameterBase* parameter)
{
    // The null check on the display name must come before the std::string is built, which may not
    // be done from a null pointer.
    if (hasComponent() && parameter != nullptr && parameter->getDisplayName() != nullptr &&
        std::string(parameter->getDisplayName()) == "Sync")
        enableTapBySync();
}

// Lights the lamp at the first frame of its fade, 6 for an accent and 3 for a beat, and sets the
// hold count that delays the fade in onTimer.
void MetronomMidUI::flash(bool accent)
{
    if (m_pFlashLamp == nullptr)
        return;
    m_pFlashLamp->setIndex(accent ? kLampAccent : kLampBeat);
    m_nFlashHold = 2;
}

bool MetronomMidUI::onTimer(unsigned timerID)
{
    // The beat the audio thread flagged since the last tick.
    if (MetronomAU* audio = getAudioPart()) {
        const MetronomAU::eFlash flashed = audio->takeFlash();
        if (flashed != MetronomAU::eNoFlash)
            flash(flashed == MetronomAU::eFlashClick);
    }
    if (m_pFlashLamp != nullptr) {
        // The hold keeps a fresh flash visible. flash sets it to 2 and this same tick lowers it to
        // 1, the next one to 0, and the tick after that takes the first fade step. From then on
        // the lamp moves one step per tick until it reaches frame 0, the dark one.
        if (m_nFlashHold <= 0) {
            const uint32_t frame = m_pFlashLamp->getIndex();
            if (frame > 0)
                m_pFlashLamp->setIndex(QZ::VANE::GUI::ToolPanelTexts::nextLampFrame(frame));
        }
        --m_nFlashHold;
    }
    updateUIControls();
    return ComponentUI::onTimer(timerID);
}

void MetronomMidUI::updateUIControls()
{
    MetronomAU* audio = getAudioPart();
    if (audio == nullptr)
        return;
    enableDisableSyncButton();
    const float bpm = audio->getCurrentBPM();
    if (bpm != m_fLastBPM) {
        m_fLastBPM = bpm;
        setValueEditValue(kTempo, bpm);
    }
    const int metrum = audio->getMetrumIndex();
    if (metrum != m_nLastMetrum) {
        m_nLastMetrum = metrum;
        setButtonMenuIndex(kMetreMenu, metrum);
        // An index outside the table gives an empty label instead of a read past its end.
        const char* name = metrum >= 0 && metrum < audio->getNumMetrums() ? audio->getMetrum(metrum).name : nullptr;
        setLabelText(kMetreName, name != nullptr ? name : "");
    }
    if (audio->takeSamplesChanged())
        showSampleNames();
    const int beat = audio->getCurrentBeat();
    if (beat != m_nLastBeat) {
        m_nLastBeat = beat;
        setLabelText(kBeat, std::to_string(beat));
        // Index 0 (no metre, or one taken from the host) runs the 4-beat row.
        const int numerator = metrum > 0 && metrum < audio->getNumMetrums() ? audio->getMetrum(metrum).numerator : 4;
        if (m_pBeatIndicator != nullptr)
            m_pBeatIndicator->setValue(QZ::VANE::GUI::ToolPanelTexts::beatPosition(numerator, beat));
    }
}

void MetronomMidUI::showSampleNames()
{
    MetronomAU* audio = getAudioPart();
    if (audio == nullptr)
        return;
    QZ::GP::FileName click, clack;
    audio->getClickName(click);
    audio->getClackName(clack);
    setLabelText(kClickName, QZ::VANE::GUI::ToolPanelTexts::fileText(click, "no file"));
    setLabelText(kClackName, QZ::VANE::GUI::ToolPanelTexts::fileText(clack, "no file"));
}

void MetronomMidUI::enableDisableSyncButton()
{
    // In a plug-in the sync switch stays available, as the tempo comes from the host there.
    if (!QZ::VANE::DB::TargetInfo::isStandalone())
        return;
    // getAudioData takes the blocker, so it is created first and lives until the function ends,
    // covering each use of data.
    QZ::VANE::AUDIO::RackBlocker blocker;
    auto* data = static_cast<MetronomAudioData*>(getAudioData(blocker));
    if (data == nullptr)
        return;
    disable(kSync, !data->m_bExternalClock);
    // The standalone application syncs only while it sees a clock.
    if (!data->m_bExternalClock)
        data->setSync(false);
}

bool MetronomMidUI::openFileDialog(std::function<void(const QZ::GP::FileName&)> chosen)
{
    QZ::VANE::DB::Database* database = getDatabasePtr();
    QZ::VANE::DB::UIDatabaseKV* ui = getUIDatabaseKV();
    // The dialog needs an open window as its parent, so nothing is created without one.
    if (database == nullptr || ui == nullptr || !ui->hasOpenWindow())
        return false;
    auto dialog = std::make_shared<QZ::UIA::FileDialog>();
    dialog->addTypeFilter(QZ::GP::FileTypeManager::getStdGroup(QZ::GP::FileTypeManager::eGroupAudioFile));
    dialog->addTypeFilter(QZ::VANE::APP::KorvaneAppModuleBase::getAudioFileTypeGroup());
    // The start is looked up only while none is remembered. What is found stays in m_aLastFile
    // even if the user cancels, and later dialogs start there. The content folder's name is
    // appended directly to the installation path, which therefore has to end with a separator.
    if (m_aLastFile.isEmpty()) {
        QZ::GP::FileName click, clack;
        if (MetronomAU* audio = getAudioPart()) {
            audio->getClickName(click);
            audio->getClackName(clack);
        }
        std::string install;
        if (click.isFile())
            m_aLastFile = click;
        else if (clack.isFile())
            m_aLastFile = clack;
        else if (database->getInstallDir(install))
            m_aLastFile.setFull(install + kMetronomeContent + QZ::GP::FileName::cDIR_SEPERATOR);
    }
    if (!m_aLastFile.isEmpty())
        dialog->setInitialFileOrDirectory(m_aLastFile);
    // The answer can arrive after the panel is gone. The lambda holds only a weak pointer to
    // m_pAlive, since a shared one would keep the token alive and hide the panel's end. expired()
    // must be tested before anything that goes through this, and that includes chosen, because
    // loadClick and loadClack capture this as well.
    return QZ::UIA::FileDialog::open(dialog, QZ::UIA::FileDialog::eOpenFile, ui->getWindowBase(),
                                     [this, alive = std::weak_ptr<char>(m_pAlive),
                                      chosen = std::move(chosen)](QZ::UIA::FileDialog& answered) {
                                         if (alive.expired() || !answered.getFileName().isFile())
                                             return;
                                         m_aLastFile = answered.getFileName();
                                         chosen(m_aLastFile);
                                     });
}

void MetronomMidUI::loadClick()
{
    openFileDialog([this](const QZ::GP::FileName& chosen) {
        // The unit is looked up when the file is chosen, not when the dialog opens, as it may have
        // changed in between.
        if (MetronomAU* audio = getAudioPart())
            audio->setClickSample(chosen);
    });
}

void MetronomMidUI::loadClack()
{
    openFileDialog([this](const QZ::GP::FileName& chosen) {
        if (MetronomAU* audio = getAudioPart())
            audio->setClackSample(chosen);
    });
}

bool MetronomMidUI::onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data)
{
    switch (controlID) {
    case kLoadClick:
        loadClick();
        return true;
    case kLoadClack:
        loadClack();
        return true;
    case kHide:
        MetronomSmallUI::switchMetronomVisibility(*this);
        return true;
    // The menu's value is the position of the chosen entry, which equals the metre index because
    // of the order in which init adds them.
    case kMetreMenu:
        if (const auto* menu = dynamic_cast<QZ::XGL::ButtonMenuControl*>(getControl(kMetreMenu)))
            setMetrum(int(menu->getValue()));
        return true;
    default:
        return ComponentUI::onEventControlData(controlID, data);
    }
}

bool MetronomMidUI::fillContextMenu(QZ::XGL::PopupMenuControl& menu, const QZ::GP::Point& point)
{
    // If the base class refuses the menu, it is not extended with the hide entry either.
    if (!ComponentUI::fillContextMenu(menu, point))
        return false;
    QZ::VANE::GUI::ToolPanelMenus::appendHide(menu, {});
    return true;
}

bool MetronomMidUI::onContextMenuCommand(const std::list<int>& path, const QZ::XGL::PopupMenuControl& menu)
{
    if (QZ::VANE::GUI::ToolPanelMenus::isHide(path, menu)) {
        MetronomSmallUI::switchMetronomVisibility(*this);
        return true;
    }
    return ComponentUI::onContextMenuCommand(path, menu);
}

} // namespace QZ::VANE::COMP
