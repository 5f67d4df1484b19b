/*
 * Turns one cabinet's parameter values into picture frames, menu entries and visible controls, and
 * turns clicks back into parameter changes. A change enters through onParameterChanged, which on
 * the panel's own thread updates the control states at once, while menus and pictures wait for
 * onTimer. Step buttons go through selectIDValue, which hands the rack an undo record; menu picks
 * go through chooseFromMenu, which sets the value directly. The two forms reuse some control IDs
 * for different controls, so m_bIsLast has to be right before init runs.
 */
#include "src/components/Cabinet/CabinetMidBigUI_COMP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "src/components/Cabinet/CabinetAudioData_COMP.h"
#include "src/components/Cabinet/Cabinet_COMP.h"
#include "src/components/CabinetHead/CabinetHead_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/components/Framework/UserEdit_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/gui/Controls/ParameterUndoRecord_GUI.h"
#include "src/gui/Controls/ResizableSelectorControl_GUI.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/PopupMenuControl_XGL.h"
#include "xgl/src/Detail/CommonMenuEntry_XGL.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace QZ::VANE::COMP {

namespace {

// The parameters whose changes change the menus and pictures, by short ID.
bool changesTheChoices(const ParameterBase* parameter)
{
    // A null parameter names no particular change, as when init passes it, and counts as a change
    // of the choices.
    if (parameter == nullptr)
        return true;
    for (const char* id : {"Cab", "Mic", "MPos"})
        if (std::strcmp(parameter->getShortID(), id) == 0)
            return true;
    return false;
}

// Both frame functions use this list. positionFrame tests its own ranges first, so a number added
// here must also lie outside those ranges to get the horn picture.
bool isHornCabinet(int cabinet) { return cabinet == 16 || cabinet == 17 || cabinet == 18 || cabinet == 20; }

// The size in decibels of a normalised "Size", as the kernel takes it.
constexpr float kSizeDBPerUnit = 6.1960783f;
// With the factor above, a normalised 0 to 1 becomes about -3.1 to +3.1 dB, and 0.5 lands on 0 dB.
constexpr float kSizeDBOffset = -3.0980392f;
// The picture's scale at 0 dB: the largest size draws at full size.
constexpr float kScaleAtUnity = 0.6993007f;
// The picture frame of cabinets outside every rule.
constexpr int kCabinetNoFrame = 0;

const tPanelBinding kCabinetBindings[] = {
    {CabinetMidBigUI::ePositionKnob, ePanelControl::eKnob, "Mic Pos"},
    {CabinetMidBigUI::eMicKnob, ePanelControl::eKnob, "Mic"},
    {CabinetMidBigUI::eCabinetKnob, ePanelControl::eKnob, "Cabinet"},
    {CabinetMidBigUI::ePanKnob, ePanelControl::eKnob, "Pan"},
    {CabinetMidBigUI::eAirKnob, ePanelControl::eKnob, "Air"},
    {CabinetMidBigUI::eDistanceKnob, ePanelControl::eKnob, "Distance"},
    {CabinetMidBigUI::eBassKnob, ePanelControl::eKnob, "Bass"},
    {CabinetMidBigUI::eTrebleKnob, ePanelControl::eKnob, "Treble"},
    {CabinetMidBigUI::eSizeKnob, ePanelControl::eKnob, "Size"},
    {CabinetMidBigUI::eVolumeKnob, ePanelControl::eKnob, "Volume"},
    {CabinetMidBigUI::ePhaseSwitch, ePanelControl::eSwitch, "Phase"},
};

} // namespace

const tPanelTable CabinetMidBigUI::c_aTable = {
    60, {-1, -1, -1, -1, -1, CabinetMidBigUI::eDeleteSwitch, CabinetMidBigUI::eOnOffSwitch, -1}, kCabinetBindings,
    std::size(kCabinetBindings)};

// ---- pictures

int CabinetMidBigUI::positionFrame(int cabinet, int position)
{
    // Here the position number is the frame itself: position 4 shows frame 4, where a horn cabinet
    // shows frame 5.
    if ((cabinet >= 0 && cabinet <= 15) || cabinet == 19 || (cabinet >= 21 && cabinet <= 24))
        return position;
    if (isHornCabinet(cabinet))
        return position == 4 ? 5 : position; // the horn
    if (cabinet == 25)
        return 6; // no microphone
    return kCabinetNoFrame;
}

// The cabinet picks a base frame first and position 4 may then replace it, so the two steps can't
// be swapped. Cabinet 16 with microphone 3 gives frame 6 at position 0, but at position 4 the horn
// rule turns it into 8. Cabinet 7 has no rule for position 4 and keeps the frame of its
// microphone.
int CabinetMidBigUI::microphoneFrame(int cabinet, int mic, int position)
{
    int frame = kCabinetNoFrame;
    if (cabinet >= 0 && cabinet <= 14) {
        frame = mic;
    } else if (cabinet >= 15 && cabinet <= 20) {
        // The bass cabinets' alternative microphones.
        frame = mic == 0 ? 5 : mic == 3 ? 6 : mic == 4 ? 7 : mic;
    } else if (cabinet == 21 || cabinet == 22) {
        // Cabinets 21 to 24 ignore the microphone value, in step with updateControlStates, which
        // hides the microphone choice for them.
        frame = 8;
    } else if (cabinet == 23 || cabinet == 24) {
        frame = 3;
    } else if (cabinet == 25) {
        frame = 9;
    }
    if (position == 4) {
        // The rear and the horn position have microphones of their own.
        if ((cabinet >= 0 && cabinet <= 6) || cabinet == 8 || cabinet == 9)
            frame = 3;
        else if (isHornCabinet(cabinet))
            frame = 8;
    }
    return frame;
}

float CabinetMidBigUI::cabinetScale(float normedSize)
{
    // A normalised 0 gives a gain near 0.7 and a scale of about 0.49; 0.5 gives unity gain and a
    // scale of about 0.7; 1 gives a gain near 1.43 and a scale of about 1.0.
    const float dB = kSizeDBPerUnit * normedSize + kSizeDBOffset;
    return kScaleAtUnity * QZ::DSP::ExpTable::getGainFromDB(dB);
}

void CabinetMidBigUI::setupSelectorPictures()
{
    const int cabinet = intValue("Cabinet", 0);
    const int mic = intValue("Mic", 0);
    const int position = intValue("Mic Pos", 0);
    setSelectorValue(ePositionPicture, float(positionFrame(cabinet, position)));
    setSelectorValue(eMicPicture, float(microphoneFrame(cabinet, mic, position)));
    setSelectorValue(eCabinetPicture, float(cabinet));
}

void CabinetMidBigUI::setCabSize()
{
    // An early call does nothing; init calls this again after the base class has set up the panel.
    if (!isInitialized())
        return;
    ParameterBase* size = findParameter("Size");
    auto* picture = dynamic_cast<GUI::ResizableSelectorControl*>(getControl(eCabinetPicture));
    if (size != nullptr && picture != nullptr)
        picture->resize(cabinetScale(size->getNormedValue()));
}

// ---- life

Cabinet* CabinetMidBigUI::getCabinet() const { return static_cast<Cabinet*>(getComponent()); }

CabinetHead* CabinetMidBigUI::getHead() const
{
    const Cabinet* cabinet = getCabinet();
    return cabinet != nullptr ? cabinet->getHead() : nullptr;
}

int CabinetMidBigUI::getNumPluggedInSubCabs() const
{
    const CabinetHead* head = getHead();
    return head != nullptr ? head->getNumPluggedInSubCabs() : 0;
}

bool CabinetMidBigUI::isSingle() const
{
    // Without a component the panel counts as single, which hides the delete and distance
    // controls.
    const Cabinet* cabinet = getCabinet();
    return cabinet == nullptr || (cabinet->isFirstInChain() && cabinet->isLastInChain());
}

void CabinetMidBigUI::hideWith(unsigned id, std::initializer_list<unsigned> companions)
{
    show(id, false);
    for (unsigned companion : companions)
        show(companion, false);
}

bool CabinetMidBigUI::init()
{
    const bool ok = TablePanelUI::init();
    // The second companion depends on the form. ID 99 belongs to the delete switch on form 9 but
    // is the cabinet names menu on form 60, and ID 71 is a delete companion on form 60 but the
    // previous-microphone button on form 9. The wrong choice would hide a control the user still
    // needs.
    if (isSingle())
        hideWith(eDeleteSwitch, {eDeleteCompanion, m_bIsLast ? eDeleteCompanionLast : eDeleteCompanion2});
    const int plugged = getNumPluggedInSubCabs();
    if (plugged >= CabinetHead::kNumSubCabs)
        hideWith(eAddCabinet, {eAddCompanion});
    // This counts the head's slots, whereas isSingle looks at the neighbours. Without a head the
    // count is 0, so the switch is not hidden here.
    if (plugged == 1)
        hideWith(eOnOffSwitch, {eOnOffCompanion2, eOnOffCompanion});
    // The pictures only show the choices; they take no input.
    for (unsigned picture : {eCabinetPicture, ePositionPicture, eMicPicture})
        disable(picture, true);
    setCabSize();
    // The null parameter marks the menus dirty, so the next tick fills them and sets the pictures.
    onParameterChanged(nullptr);
    return ok;
}

// ---- parameter changes

ParameterBase* CabinetMidBigUI::findParameter(const char* name) const
{
    const Component* cabinet = getComponent();
    ComponentAudio* audio = cabinet != nullptr ? cabinet->getAudio() : nullptr;
    return audio != nullptr ? audio->findParameterByName(name) : nullptr;
}

int CabinetMidBigUI::intValue(const char* name, int fallback) const
{
    ParameterBase* parameter = findParameter(name);
    if (parameter == nullptr)
        return fallback;
    int value = fallback;
    parameter->getValue(value);
    return value;
}

void CabinetMidBigUI::onParameterChanged(ParameterBase* parameter)
{
    // Set before the checks below, so the mark survives a call from another thread or one that
    // comes before the panel is initialised.
    if (changesTheChoices(parameter))
        m_bMenusDirty.store(true, std::memory_order_relaxed);
    // Another thread touches no control: the next tick applies the change.
    if (!onUIThread()) {
        // Which parameter changed is not kept, so the tick refreshes both the control states and
        // the picture size. The release pairs with the acquire in onTimer: a tick that sees this
        // flag also sees the menu mark stored before it.
        m_bChangePending.store(true, std::memory_order_release);
        return;
    }
    if (!isInitialized())
        return;
    updateControlStates();
    if (parameter != nullptr && std::strcmp(parameter->getDisplayName(), "Size") == 0)
        setCabSize();
}

void CabinetMidBigUI::updateControlStates()
{
    const int position = intValue("Mic Pos", 0);
    const int cabinet = intValue("Cabinet", 0);
    // At position 4 and for cabinets 21 to 25 there is no microphone to choose, whatever "Mic"
    // holds. Cabinet 3 at position 1 offers both choices, at position 4 the position alone, and
    // cabinet 25 offers neither.
    const bool micSelectable = position != 4 && !(cabinet >= 21 && cabinet <= 25);
    const bool notDI = cabinet != 25;
    show(eMicNumbers, micSelectable);
    show(ePositionNumbers, notDI);
    disable(eNextMic, !micSelectable);
    disable(m_bIsLast ? ePrevMicLast : ePrevMic, !micSelectable);
    disable(eNextPosition, !notDI);
    disable(ePrevPosition, !notDI);
    const bool single = isSingle();
    for (unsigned id : {unsigned(eDistanceKnob), unsigned(eDistanceCompanion), unsigned(eDistanceCompanion2)})
        show(id, !single);
}

bool CabinetMidBigUI::onTimer(unsigned int)
{
    // The exchange clears the flag before the work starts, so a change reported meanwhile sets it
    // again and is handled at the next tick instead of being lost.
    if (m_bChangePending.exchange(false, std::memory_order_acquire)) {
        updateControlStates();
        setCabSize();
    }
    // Separate from the flag above: a volume change on another thread refreshes the states without
    // rebuilding menus, and a new choice made on this thread rebuilds them with no change pending.
    if (m_bMenusDirty.exchange(false, std::memory_order_relaxed)) {
        fillButtonMenu(eMicNames, eMicNumbers, "Mic", kNumMics);
        fillButtonMenu(m_bIsLast ? eCabinetNamesLast : eCabinetNames, m_bIsLast ? eCabinetNumbersLast : eCabinetNumbers,
                       "Cabinet", kNumCabinets);
        fillButtonMenu(m_bIsLast ? ePositionNamesLast : ePositionNames, ePositionNumbers, "Mic Pos", kNumPositions);
        setupSelectorPictures();
    }
    return true;
}

// ---- menus

void CabinetMidBigUI::fillButtonMenu(unsigned namesMenu, unsigned numbersMenu, const char* name, int count)
{
    // A missing control gives null and is skipped below, so the other menu is still filled. Both
    // are cleared before the parameter is checked, which leaves them empty rather than stale if it
    // is missing.
    auto* names = dynamic_cast<XGL::ButtonMenuControl*>(getControl(namesMenu));
    auto* numbers = dynamic_cast<XGL::ButtonMenuControl*>(getControl(numbersMenu));
    for (XGL::ButtonMenuControl* menu : {names, numbers})
        if (menu != nullptr)
            menu->getPopupMenu().clear();
    ParameterBase* parameter = findParameter(name);
    if (parameter == nullptr || parameter->getValueToText() == nullptr || count < 2)
        return;
    // Repeated and empty texts drop out: only the valid choices remain.
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        std::string text;
        // The text function takes a normalised value, so a count of 5 asks for 0, 0.25, 0.5, 0.75
        // and 1. The division is why counts below 2 return early.
        parameter->getValueToText()(float(i) / float(count - 1), text, getComponent());
        if (!text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end())
            texts.push_back(text);
    }
    const int n = int(texts.size());
    char number[24];
    for (int k = 0; k < n; ++k) {
        if (names != nullptr)
            names->getPopupMenu().addEntry(texts[size_t(k)].c_str(), texts[size_t(k)].c_str(), k);
        // The total is known only once repeats are gone, hence the second loop: four distinct
        // texts out of five give "1/4" to "4/4".
        std::snprintf(number, sizeof number, "%d/%d", k + 1, n);
        if (numbers != nullptr)
            numbers->getPopupMenu().addEntry(number, number, k);
    }
    if (n == 0)
        return;
    int value = 0;
    parameter->getValue(value);
    // The list can be shorter than the value range: with four entries, value 4 shows index 3. An
    // empty list has to return first, because the upper bound would be -1, below the lower one.
    value = std::clamp(value, 0, n - 1);
    for (XGL::ButtonMenuControl* menu : {names, numbers})
        if (menu != nullptr)
            menu->setIndex(uint32_t(value));
}

void CabinetMidBigUI::chooseFromMenu(unsigned controlID, const char* name)
{
    auto* menu = dynamic_cast<XGL::ButtonMenuControl*>(getControl(controlID));
    ParameterBase* parameter = findParameter(name);
    if (menu != nullptr && parameter != nullptr) {
        const UserEdit edit(parameter); // the user's pick reaches the host inside a grab
        parameter->setValue(int(menu->getValue()));
    }
}

// ---- stepping with undo

void CabinetMidBigUI::selectIDValue(const char* name, int increment, int count)
{
    ParameterBase* parameter = findParameter(name);
    Component* cabinet = getComponent();
    DB::Rack* rack = cabinet != nullptr ? cabinet->getRack() : nullptr;
    // A count of 0 would divide by zero in the remainder below.
    if (parameter == nullptr || rack == nullptr || count <= 0)
        return;
    int value = 0;
    parameter->getValue(value);
    value += increment;
    // With 26 values, a step down from 0 gives -1 and then 25, and a step up from 25 gives 26,
    // which the remainder turns into 0.
    if (value < 0)
        value += count;
    value %= count;
    // The remainder keeps the sign of its left operand, so a step larger than the count can still
    // be negative: 0 - 60 + 26 is -34, which leaves -8 and ends at 0.
    if (value < 0)
        value = 0;
    const std::string undoName = cabinet->getComponentName() + " " + parameter->getDisplayName();
    rack->addTheCommand(new GUI::ParameterUndoRecord<int>(parameter, value, undoName), eRackParameterEdit);
}

void CabinetMidBigUI::selectMicPosInc(int increment)
{
    int cabinet = 0;
    {
        // The audio data is read inside the blocker's scope, which ends before selectIDValue hands
        // its command to the rack. Without audio data the cabinet counts as 0.
        AUDIO::RackBlocker blocker;
        if (const auto* data = static_cast<const CabinetAudioData*>(getAudioData(blocker)))
            cabinet = data->getCabID(true);
    }
    // Over four positions a step up from 3 wraps to 0 and a step down from 0 goes to 3, so
    // stepping skips position 4 where the cabinet lacks it.
    selectIDValue("Mic Pos", increment, CabinetAudioData::hasBackMicPos(cabinet) ? kNumPositions : kNumPositions - 1);
}

// ---- events

bool CabinetMidBigUI::onEventControlData(unsigned controlID, XGL::ControlEventData* data)
{
    // Several IDs change meaning with the form: 98 is the cabinet names menu on form 9 and the
    // numbers menu on form 60. ID 71 steps the microphone on form 9 only; on form 60 it falls
    // through to the base class.
    const bool last = m_bIsLast;
    if (controlID == eAddCabinet) {
        if (Cabinet* cabinet = getCabinet())
            cabinet->addSubCabinet();
    } else if (controlID == eNextCabinet) {
        selectCabinetInc(+1);
    } else if (controlID == ePrevCabinet) {
        selectCabinetInc(-1);
    } else if (controlID == eNextPosition) {
        selectMicPosInc(+1);
    } else if (controlID == ePrevPosition) {
        selectMicPosInc(-1);
    } else if (controlID == eNextMic) {
        selectMicInc(+1);
    } else if (controlID == (last ? ePrevMicLast : ePrevMic)) {
        selectMicInc(-1);
    } else if (controlID == eMicNames || controlID == eMicNumbers) {
        chooseFromMenu(controlID, "Mic");
    } else if (controlID == (last ? eCabinetNamesLast : eCabinetNames) ||
               controlID == (last ? eCabinetNumbersLast : eCabinetNumbers)) {
        chooseFromMenu(controlID, "Cabinet");
    } else if (controlID == (last ? ePositionNamesLast : ePositionNames) || controlID == ePositionNumbers) {
        chooseFromMenu(controlID, "Mic Pos");
    } else {
        return ComponentUI::onEventControlData(controlID, data);
    }
    return true;
}

// ---- context menu and dragging

bool CabinetMidBigUI::fillContextMenu(XGL::PopupMenuControl& menu, const GP::Point& point)
{
    if (!ComponentUI::fillContextMenu(menu, point))
        return false;
    // init applies the same limit to the add button, but here the count is taken anew whenever the
    // menu is filled.
    if (getNumPluggedInSubCabs() < CabinetHead::kNumSubCabs) {
        auto* entry = new XGL::DETAIL::CommonMenuEntry("add another cabinet");
        entry->setUserID(kAddCabinetCommand);
        menu.appendEntry({}, entry);
    }
    return true;
}

bool CabinetMidBigUI::onContextMenuCommand(const std::list<int>& path, const XGL::PopupMenuControl& menu)
{
    const XGL::DETAIL::MenuEntry* entry = menu.getMenuEntry(path);
    if (entry != nullptr && int(entry->getUserID()) == kAddCabinetCommand) {
        if (Cabinet* cabinet = getCabinet())
            cabinet->addSubCabinet();
        return true;
    }
    return ComponentUI::onContextMenuCommand(path, menu);
}

void CabinetMidBigUI::startDragNDrop()
{
    DB::Database* database = getDatabasePtr();
    Cabinet* cabinet = getCabinet();
    CabinetHead* head = getHead();
    if (database == nullptr || cabinet == nullptr)
        return;
    // Without a head there is no group to move, so the cabinet is dragged like an ordinary
    // component.
    if (head == nullptr) {
        ComponentUI::startDragNDrop();
        return;
    }
    database->getUIDatabase()->startRackDragNDrop(head, cabinet);
}

} // namespace QZ::VANE::COMP
