/*
 * Supplies what the assignment rows share: access to the controller layer, the learn, clear and
 * remove buttons, and the blinking learn frame. A button press goes through handleCommonButton to
 * the layer and sets m_bLearning at once; while that flag is set, timer ticks advance the blink
 * and compare it with the layer's own state. Requests to repaint the row also refill it through
 * the virtual setupElement, so it shows the current model.
 */
#include "src/gui/Assignment/EditorElement_GUI.h"

#include "src/database/AELayer_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/RemoteControlDatabase_DB.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Controls/TextPanelControl_XGL.h"

#include <cctype>

namespace QZ::VANE::GUI {

// Removes the controls while the row's ControlListener part still exists. Base classes are
// destroyed in reverse order, so that part is already gone when Form's destructor runs.
EditorElement::~EditorElement() { removeAllControls(); }

std::string EditorElement::upperCase(const std::string& text)
{
    std::string out(text);
    // The cast matters: toupper is undefined for negative values, which a plain char above 127 can
    // have.
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

QZ::VANE::DB::AELayer* EditorElement::getLayer() const
{
    QZ::VANE::DB::Database* database = getDatabasePtr();
    QZ::VANE::DB::RealTimeControlDB* control = database ? database->getRealTimeControlDB() : nullptr;
    return control ? &control->getRemoteControlDB().getAELayer() : nullptr;
}

void EditorElement::initElement(const uint32_t* listened, size_t count, const char* learnHint, const char* clearHint,
                                const char* removeHint)
{
    // IDs the form lacks are skipped, as are buttons below that are not HintSwitch controls.
    for (size_t i = 0; i < count; ++i)
        if (QZ::XGL::Control* control = getControl(listened[i]))
            control->addEventListener(this);
    const std::pair<uint32_t, const char*> hints[] = {{eLearn, learnHint}, {eClear, clearHint}, {eRemove, removeHint}};
    for (const auto& [id, text] : hints)
        if (auto* button = dynamic_cast<HintSwitch*>(getControl(id)))
            button->setHintText(text);
}

void EditorElement::setText(uint32_t controlID, const std::string& text)
{
    QZ::XGL::Control* control = getControl(controlID);
    if (auto* panel = dynamic_cast<QZ::XGL::TextPanelControl*>(control))
        panel->setText(text);
    else if (auto* edit = dynamic_cast<QZ::XGL::TextEditControl*>(control))
        edit->setText(text);
}

void EditorElement::showControl(uint32_t controlID, bool show)
{
    if (QZ::XGL::Control* control = getControl(controlID)) {
        control->setEnable(show);
        control->setVisible(show);
    }
}

bool EditorElement::handleCommonButton(uint32_t controlID)
{
    QZ::VANE::DB::AELayer* layer = getLayer();
    // Without a layer nothing happens, but the shared buttons still count as handled, so the
    // caller does not treat them as its own.
    if (layer == nullptr)
        return controlID == eLearn || controlID == eClear || controlID == eRemove;
    switch (controlID) {
    case eLearn:
        // The button is a toggle: a second press while learning calls the learning off.
        if (m_bLearning)
            layer->unlearnEvent(m_aAbstract);
        else
            layer->learnEvent(m_aAbstract);
        m_bLearning = !m_bLearning;
        return true;
    case eClear:
        layer->unlearnEvent(m_aAbstract);
        m_bLearning = false;
        setupElement();
        return true;
    case eRemove:
        layer->removeElement(m_aAbstract);
        setupElement();
        return true;
    default:
        return false;
    }
}

void EditorElement::onBlinkTick()
{
    int32_t n = m_iBlinkCount;
    // The tick that finds 10 restarts the count and leaves 1, and the tick that finds 5 leaves 6.
    // onDraw shows the frame up to 4, so these two ticks are the only ones that need a repaint for
    // the blink.
    if (n == 5 || n == 10) {
        if (n == 10)
            m_iBlinkCount = 0;
        invalidate(0);
        // Read again so that a restarted count goes on to 1, not 11.
        n = m_iBlinkCount;
    }
    m_iBlinkCount = n + 1;
    QZ::VANE::DB::AELayer* layer = getLayer();
    const bool layerLearning = layer != nullptr && layer->isLearning(m_aAbstract);
    // Ticks come here only while m_bLearning is set, so a difference means the layer has stopped
    // learning; the repaint takes the frame away.
    if (layerLearning != m_bLearning) {
        m_bLearning = layerLearning;
        invalidate(0);
    }
}

bool EditorElement::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (event == QZ::UIA::eEvtTimer && m_bLearning)
        onBlinkTick();
    return QZ::XGL::Form::onEvent(event, data);
}

// Refills the row on each request. An override of setupElement must therefore never invalidate the
// row itself.
void EditorElement::invalidate(uint32_t aspects)
{
    QZ::XGL::Form::invalidate(aspects);
    setupElement();
}

// The database may arrive before or after init; an override that checks canFill is filled by
// whichever comes second.
void EditorElement::onDatabaseSet() { setupElement(); }

bool EditorElement::onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& update)
{
    const bool drawn = QZ::XGL::Form::onDraw(picture, update);
    QZ::XGL::Control* learn = getControl(eLearn);
    // Drawn after the form so that the frame lies on top of the button.
    if (m_bLearning && m_iBlinkCount <= 4 && learn != nullptr) {
        const QZ::GP::Rect& r = learn->getPosition();
        picture.drawRectangle(r.x1, r.y1, r.getWidth(), r.getHeight(), kLearnFrameColor);
    }
    return drawn;
}

} // namespace QZ::VANE::GUI
