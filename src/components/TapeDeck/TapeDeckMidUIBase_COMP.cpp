/*
 * Drives a deck panel from two sides: timer ticks and parameter changes pull the deck's state into
 * the controls, while buttons and dropped files push commands to the deck. Each access takes a
 * short-lived RackBlocker and looks the engine up again through deckOf, so no engine pointer is
 * kept between calls. updateLables is the full refresh and includes updateDisplays, which sets
 * just the two times. m_strShownFile links them: it holds the file text last shown, and onTimer
 * compares against it to choose between the two.
 */
#include "src/components/TapeDeck/TapeDeckMidUIBase_COMP.h"

#include "gp/src/Files/FileName_GP.h"
#include "src/Products/Korvane/KorvaneAppModuleBase_APP.h"
#include "src/components/Framework/ComponentAudioData_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/components/TapeDeck/TapeDeckBase_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/gui/Controls/LevelMeter_GUI.h"
#include "src/gui/Controls/VaneZone_GUI.h"
#include "src/gui/Tools/LoopFocusManagerControl_GUI.h"
#include "src/gui/Tools/ToolPanelDrops_GUI.h"
#include "src/gui/Tools/ToolPanelMenus_GUI.h"
#include "src/gui/Tools/ToolPanelTexts_GUI.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

#include <string>

namespace QZ::VANE::COMP {

namespace {

// A parameter's value as float; 0 without it.
float deckParameter(ComponentUI& panel, const char* id)
{
    ComponentAudio* audio = panel.getComponent() != nullptr ? panel.getComponent()->getAudio() : nullptr;
    ParameterBase* parameter = audio != nullptr ? audio->findParameterByID(id) : nullptr;
    float value = 0.0f;
    if (parameter != nullptr)
        parameter->getValue(value);
    return value;
}

} // namespace

TapeDeckBase* TapeDeckMidUIBase::deckOf(ComponentUI& panel, QZ::VANE::AUDIO::RackBlocker& blocker)
{
    // The cast gives null for audio data of another type as well as for none, so callers test the
    // result before use.
    return dynamic_cast<TapeDeckBase*>(panel.getAudioData(blocker));
}

bool TapeDeckMidUIBase::receiveDrop(ComponentUI& panel, QZ::UIA::DragDropReceiveEventData* data)
{
    QZ::GP::FileName file;
    if (data == nullptr || !QZ::VANE::GUI::ToolPanelDrops::firstFileOfGroup(
                               *data, QZ::VANE::APP::KorvaneAppModuleBase::getAudioFileTypeGroup(), file))
        return false;
    // The file is picked out before the blocker is taken, so the rack isn't held while the drop is
    // examined. From here the result is true even without a deck, because it reports that the drop
    // held a suitable file.
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (TapeDeckBase* deck = deckOf(panel, blocker))
        deck->open(file);
    return true;
}

bool TapeDeckMidUIBase::init()
{
    const bool done = ComponentUI::init();
    if (auto* focus = dynamic_cast<LoopFocusManagerControl*>(getControl(kFocus)))
        focus->setControls(dynamic_cast<QZ::XGL::SelectorControl*>(getControl(kStartMarker)),
                           dynamic_cast<QZ::XGL::SelectorControl*>(getControl(kEndMarker)));
    // Fills the labels, zone and switch at once instead of leaving them to the first timer tick,
    // and sets m_strShownFile for the tick's comparison.
    updateLables();
    return done;
}

void TapeDeckMidUIBase::registerParameterControls()
{
    ComponentUI::registerParameterControls();
    const char* link = getLinkParameter();
    // One parameter may serve two controls: "Loop Start" is bound to 20 and to the marker 65,
    // "Loop End" to 35 and to the marker 61, and the derived panel's link parameter to 104 and
    // 105.
    const std::pair<unsigned, const char*> bindings[] = {
        {21, "Volume"},      {19, "Playback Position"}, {106, "Limiting"},         {6, "Play"},
        {105, link},         {104, link},               {5, "Stop"},               {16, "Record"},
        {8, "Loop"},         {20, "Loop Start"},        {kStartMarker, "Loop Start"}, {35, "Loop End"},
        {kEndMarker, "Loop End"}, {63, "Loop Starts Here"}, {57, "Loop Ends Here"},
    };
    for (const auto& [id, name] : bindings)
        connectPoller(id, name);
}

bool TapeDeckMidUIBase::onTimer(unsigned)
{
    updateLevelMeters();
    // A file opened since (a dialog's answer, a finished recording) shows
    // with its loop zone; otherwise only the times move.
    if (fileText() != m_strShownFile)
        updateLables();
    else
        updateDisplays();
    return true;
}

std::string TapeDeckMidUIBase::fileText()
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    TapeDeckBase* deck = deckOf(*this, blocker);
    return QZ::VANE::GUI::ToolPanelTexts::fileText(deck != nullptr ? deck->getCurrentlyLoadedFile() : QZ::GP::FileName(),
                                                   "no file loaded");
}

void TapeDeckMidUIBase::onParameterChanged(ParameterBase*) { updateLables(); }

void TapeDeckMidUIBase::updateLevelMeters()
{
    // These zeros are what the meters receive when there is no deck. The inner block releases the
    // blocker before the controls are touched, so the rack is held just for the reading.
    float left = 0.0f, right = 0.0f;
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (TapeDeckBase* deck = deckOf(*this, blocker))
            deck->getAndResetLevels(left, right);
    }
    if (auto* meter = dynamic_cast<QZ::VANE::GUI::LevelMeter*>(getControl(kLeftMeter)))
        meter->setLevel(QZ::VANE::DB::UIDatabaseBase::convertAmpToMeter(left));
    if (auto* meter = dynamic_cast<QZ::VANE::GUI::LevelMeter*>(getControl(kRightMeter)))
        meter->setLevel(QZ::VANE::DB::UIDatabaseBase::convertAmpToMeter(right));
}

void TapeDeckMidUIBase::updateDisplays()
{
    // The times are written into local strings so that the labels can be set after the blocker is
    // gone. Without a deck the function returns early and both labels keep their last text.
    std::string current, total;
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        TapeDeckBase* deck = deckOf(*this, blocker);
        if (deck == nullptr)
            return;
        deck->getCurrentTime(current);
        deck->getTotalTime(total);
    }
    setLabelText(kCurrentTime, current);
    setLabelText(kTotalTime, total);
}

void TapeDeckMidUIBase::updateLables()
{
    updateDisplays();
    // The armed state is read in a block of its own, which ends before fileText takes its blocker.
    // Without a deck it stays false.
    bool armed = false;
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (TapeDeckBase* deck = deckOf(*this, blocker))
            armed = deck->getRec();
    }
    // Remembering the text ends the full refresh that a new file triggers: the first tick after an
    // open finds a difference and comes here, the next one finds equal texts and updates the times
    // alone.
    m_strShownFile = fileText();
    setLabelText(kFileName, m_strShownFile);
    if (auto* zone = dynamic_cast<QZ::VANE::GUI::VaneZone*>(getControl(kZone))) {
        // The loop parameter is read as a float, so 1.0 turns the zone's loop on while 0.5 or less
        // turns it off. A missing parameter reads as 0, which gives no loop and puts that end of
        // the zone at 0.
        zone->setLoop(deckParameter(*this, "l") > 0.5f);
        zone->setMinMax(deckParameter(*this, "ls"), deckParameter(*this, "le"));
    }
    if (auto* notArmed = dynamic_cast<QZ::XGL::SwitchControl*>(getControl(kNotArmed)))
        notArmed->setValue(armed ? 0 : 1);
}

bool TapeDeckMidUIBase::onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data)
{
    switch (controlID) {
    case kOpen:
    case kNewFile:
    case kSave: {
        // Open and Save only show their dialog; the deck acts on the answer,
        // which the next tick shows if it comes later.
        {
            // This scope must close before updateLables runs, since that takes blockers of its
            // own.
            QZ::VANE::AUDIO::RackBlocker blocker;
            if (TapeDeckBase* deck = deckOf(*this, blocker)) {
                if (controlID == kOpen)
                    deck->open();
                else if (controlID == kSave)
                    deck->save();
                else
                    deck->newFile();
            }
        }
        updateLables();
        return true;
    }
    case kHide:
        switchVisibility();
        return true;
    default:
        return ComponentUI::onEventControlData(controlID, data);
    }
}

bool TapeDeckMidUIBase::fillContextMenu(QZ::XGL::PopupMenuControl& menu, const QZ::GP::Point& point)
{
    // The base fills the menu first, and when it declines, no hide entry is added.
    if (!ComponentUI::fillContextMenu(menu, point))
        return false;
    QZ::VANE::GUI::ToolPanelMenus::appendHide(menu, {0});
    return true;
}

bool TapeDeckMidUIBase::onContextMenuCommand(const std::list<int>& path, const QZ::XGL::PopupMenuControl& menu)
{
    // The hide entry added in fillContextMenu is recognised here before the base sees the command;
    // other choices are passed on.
    if (QZ::VANE::GUI::ToolPanelMenus::isHide(path, menu)) {
        switchVisibility();
        return true;
    }
    return ComponentUI::onContextMenuCommand(path, menu);
}

bool TapeDeckMidUIBase::onDragDropRequest(QZ::UIA::DragDropRequestEventData* data)
{
    // This step doesn't look for the audio file type; that test comes in receiveDrop once the
    // files are dropped, so an accepted drag can still end in a refused drop.
    return data != nullptr && QZ::VANE::GUI::ToolPanelDrops::acceptFileNames(*data, this);
}

bool TapeDeckMidUIBase::onDragDropReceive(QZ::UIA::DragDropReceiveEventData* data)
{
    if (!receiveDrop(*this, data))
        return false;
    updateLables();
    return true;
}

} // namespace QZ::VANE::COMP
