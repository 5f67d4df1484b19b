/*
 * Joins the panel's controls, the graphical editor and the envelope data. A control event goes
 * through applyControl(), which changes a breakpoint or the editor's state; commitEdit() then
 * mirrors the breakpoints to the audio data, marks the sound as modified and refreshes the
 * displays. In the other direction the timer reads the play position and moves the editor's
 * cursor. Trigger, loop, release and auto trigger are parameters bound through pollers and do not
 * take the applyControl() path.
 */
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeMidUI_COMP.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeAU_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeAudioData_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelope_GUI.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/SoundDatabase_DB.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"
#include "xgl/src/Controls/ValueEditControl_XGL.h"

#include <cstdio>

namespace QZ::VANE::COMP {

namespace {
float valueOf(QZ::XGL::ControlEventData* data)
{
    // The cast is unchecked, so this may be called only for events of value edit controls; null
    // data reads as 0.
    return data ? static_cast<QZ::XGL::ValueEditControl::ValueEditEventData*>(data)->value.getFloat() : 0.0f;
}
} // namespace

MultiStepEnvelopeAU* MultiStepEnvelopeMidUI::getUnit() const
{
    return getComponent() ? dynamic_cast<MultiStepEnvelopeAU*>(getComponent()->getAudio()) : nullptr;
}

QZ::VANE::GUI::MultiStepEnvelope* MultiStepEnvelopeMidUI::getEditor() const
{
    return dynamic_cast<QZ::VANE::GUI::MultiStepEnvelope*>(getControl(eEditor));
}

void MultiStepEnvelopeMidUI::initPanel()
{
    QZ::VANE::GUI::MultiStepEnvelope* editor = getEditor();
    MultiStepEnvelopeAU* unit = getUnit();
    if (editor != nullptr && unit != nullptr) {
        editor->setFontResource(kRulerFont);
        // The editor gets a pointer to the unit's own data, so edits are there for save() at once
        // but reach the audio thread only through mirrorBreakPoints().
        editor->setEnvelopeData(&unit->getEnvelopeData());
    }
    // The panel counts breakpoints from 1 while the editor's selection counts from 0, hence the +
    // 1 and - 1 in the code below.
    if (auto* selected = dynamic_cast<QZ::XGL::ValueEditControl*>(getControl(eSelected)))
        selected->setValueMin(QZ::XGL::Value(1, QZ::XGL::eValueModeInt));
    setButtonValue(eGrid, editor != nullptr && editor->getGridMode());
    setHint(eTrigger, "Start at 0");
    setHint(eAutoTrigger, "Autotrigger, automatic restart by hitting a note");
    updateDisplays();
}

void MultiStepEnvelopeMidUI::registerParameterControls()
{
    ComponentUI::registerParameterControls();
    connectPollers({{eTrigger, "Trigger Envelope"},
                    {eLoop, "Loop On/Off"},
                    {eRelease, "Respect Release"},
                    {eAutoTrigger, "Auto Trigger"}});
}

void MultiStepEnvelopeMidUI::updateDisplays()
{
    QZ::VANE::GUI::MultiStepEnvelope* editor = getEditor();
    MultiStepEnvelopeData* data = editor ? editor->getEnvelopeData() : nullptr;
    if (editor == nullptr)
        return;
    const int32_t n = data ? int32_t(data->breakPoints.size()) : 0;
    const int32_t selection = editor->getSelection();
    // Without a valid selection the number fields and labels keep their last contents, and only
    // the editor is redrawn.
    if (data != nullptr && selection >= 0 && selection < n) {
        const MultiStepEnvelopeData::BreakPoint& bp = data->breakPoints[size_t(selection)];
        // The upper limit follows the breakpoint count and is set before the value, which may be a
        // newly added last breakpoint.
        if (auto* selected = dynamic_cast<QZ::XGL::ValueEditControl*>(getControl(eSelected)))
            selected->setValueMax(QZ::XGL::Value(n, QZ::XGL::eValueModeInt));
        setValueEditValue(eSelected, float(selection + 1));
        char text[32];
        std::snprintf(text, sizeof text, "%d", n);
        setLabelText(eCount, text);
        std::snprintf(text, sizeof text, "%3.2f", double(editor->getBreakPointAbsTime(selection)));
        setLabelText(eAbsoluteTime, text);
        setValueEditValue(eTime, bp.time);
        setValueEditValue(eLevel, bp.level);
        setValueEditValue(eSlope, bp.slope);
        if (auto* mode = dynamic_cast<QZ::XGL::SwitchControl*>(getControl(eEditMode)))
            mode->setText(editor->getEditMode() == QZ::VANE::GUI::MultiStepEnvelope::eSlide ? "Slide" : "Fixed");
    }
    editor->invalidate(2);
}

void MultiStepEnvelopeMidUI::invalidate(uint32_t aspects)
{
    ModifierPanelUI::invalidate(aspects);
    updateDisplays();
}

float MultiStepEnvelopeMidUI::readPlayPosition()
{
    // The blocker lives only for this read: the position is returned as a plain number, so the
    // editor is updated after the blocker is gone.
    QZ::VANE::AUDIO::RackBlocker blocker;
    auto* data = static_cast<MultiStepEnvelopeAudioData*>(getAudioData(blocker));
    // A real position is not negative, so -1 can stand for "no audio data", and onTimer() then
    // leaves the cursor where it is.
    return data != nullptr ? data->getCurrentPosition() : -1.0f;
}

bool MultiStepEnvelopeMidUI::onTimer(unsigned timerID)
{
    const bool handled = ModifierPanelUI::onTimer(timerID);
    QZ::VANE::GUI::MultiStepEnvelope* editor = getEditor();
    // Returning before the fit request is read matters, because reading clears it; without an
    // editor the request stays pending for a later tick.
    if (!isInitialized() || editor == nullptr)
        return handled;
    const float position = readPlayPosition();
    if (position >= 0.0f)
        editor->setCursorPosition(position);
    if (MultiStepEnvelopeAU* unit = getUnit(); unit != nullptr && unit->getAndResetGUIToOptimalZoom())
        editor->setToOptimalZoom();
    return handled;
}

void MultiStepEnvelopeMidUI::commitEdit()
{
    // Mirroring comes first, so the edit is handed to the audio data whether or not a sound
    // database exists.
    if (MultiStepEnvelopeAU* unit = getUnit())
        unit->mirrorBreakPoints();
    QZ::VANE::DB::Database* database = getDatabasePtr();
    QZ::VANE::DB::SoundDatabase* sound = database ? database->getSoundDatabase() : nullptr;
    // Listeners are told only when the flag changes, so a series of edits notifies once until the
    // flag is cleared again.
    if (sound != nullptr && !sound->isEditBufferModified()) {
        sound->setEditBufferModified(true);
        sound->onEditBufferModifiedChanged();
    }
    updateDisplays();
}

bool MultiStepEnvelopeMidUI::applyControl(unsigned controlID, QZ::XGL::ControlEventData* data)
{
    QZ::VANE::GUI::MultiStepEnvelope* editor = getEditor();
    MultiStepEnvelopeData* envelope = editor ? editor->getEnvelopeData() : nullptr;
    if (editor == nullptr || envelope == nullptr)
        return false;
    const int32_t n = int32_t(envelope->breakPoints.size());
    const int32_t selection = editor->getSelection();
    // Null when nothing valid is selected. The pointer is into the vector, so it holds only while
    // no breakpoint is added or removed.
    MultiStepEnvelopeData::BreakPoint* bp =
        selection >= 0 && selection < n ? &envelope->breakPoints[size_t(selection)] : nullptr;
    switch (controlID) {
    case eSelected: {
        const int32_t value = int32_t(valueOf(data));
        // Anything below 1 selects the last breakpoint and too large a number is held there: with
        // n = 3, entering 0, 3 or 9 gives index 2, and 1 gives index 0. An empty envelope gives
        // -1, which counts as no selection.
        editor->setSelection(value < 1 ? n - 1 : std::min(n - 1, value - 1));
        return true;
    }
    case eEditMode:
        editor->setEditMode(editor->getEditMode() == QZ::VANE::GUI::MultiStepEnvelope::eSlide
                                ? QZ::VANE::GUI::MultiStepEnvelope::eFixed
                                : QZ::VANE::GUI::MultiStepEnvelope::eSlide);
        return true;
    case eSlope:
    case eTime:
    case eLevel:
        if (bp != nullptr) {
            // The number is stored as entered; a time below 1 ms is raised only in the audio
            // table, not in the data shown and saved.
            float& field = controlID == eSlope ? bp->slope : controlID == eTime ? bp->time : bp->level;
            field = valueOf(data);
        }
        // Handled even without a selected breakpoint, so the event does not go on to the base
        // class.
        return true;
    case eGrid:
        editor->setGridMode(!editor->getGridMode());
        return true;
    case eZoomIn:
        // The scale is in ms per pixel, so a smaller one shows less time in more detail;
        // multiplying makes each step proportional to the current zoom.
        editor->setDataScale(editor->getDataScale() * kZoomIn);
        return true;
    case eZoomOut:
        editor->setDataScale(editor->getDataScale() * kZoomOut);
        return true;
    // There is nothing to apply here, but returning true makes onEventControlData() commit the
    // data the editor works on.
    case eEditor:
        return true;
    default:
        return false;
    }
}

bool MultiStepEnvelopeMidUI::onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data)
{
    // Controls not handled here, such as those of the shared header, go to the base class. Each
    // handled one is committed, even if it changes only the selection, grid or zoom.
    if (!applyControl(controlID, data))
        return ModifierPanelUI::onEventControlData(controlID, data);
    commitEdit();
    return true;
}

bool MultiStepEnvelopeMidUI::onControlEvent(unsigned controlID, unsigned event, QZ::XGL::ControlEventData* data)
{
    if (controlID == eEditor && event == QZ::VANE::GUI::MultiStepEnvelope::eLoopChanged) {
        commitEdit(); // a moved loop edge is heard and saved at once
        return true;
    }
    return ModifierPanelUI::onControlEvent(controlID, event, data);
}

} // namespace QZ::VANE::COMP
