/*
 * Fills one row of the abstract controller list from the database and writes the user's edits
 * back. setupElement reads the layer and the bound parameter afresh and puts names, range and
 * button states into the row's controls. Edits run the other way: onControlEvent hands the shared
 * buttons to the base class and stores the slider's two ends in the parameter, while onEvent turns
 * a press on the target area into the target menu. The row keeps no parameter pointer; each use
 * looks it up by the row's fingerprint, so a changed assignment needs only another setupElement.
 */
#include "src/gui/Assignment/AELElement_GUI.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/AELayer_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/RemoteControlDatabase_DB.h"
#include "src/database/UIDatabaseKV_DB.h"
#include "src/gui/Assignment/AELMinMaxSlider_GUI.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"

namespace QZ::VANE::GUI {

namespace {
// The target area is missing here because onEvent tests raw mouse presses against its rectangle
// instead of listening to it.
constexpr uint32_t kAELListened[] = {EditorElement::eLearn, EditorElement::eClear, EditorElement::eRemove,
                                  AELElement::eRange};
constexpr uint32_t kTargetRelease = 2;

// Right and bottom edges are outside: x1 = 10 and x2 = 20 accept 10 to 19. An empty or inverted
// rectangle contains nothing.
bool inside(const QZ::GP::Rect& r, int32_t x, int32_t y)
{
    return r.x1 < r.x2 && r.y1 < r.y2 && r.x1 <= x && x < r.x2 && r.y1 <= y && y < r.y2;
}
} // namespace

bool AELElement::init()
{
    // A repeated call must stop here, or the row would register with its controls a second time.
    if (isInitialized())
        return true;
    if (!QZ::XGL::Form::init())
        return false;
    // Fills the row only if the database is already set; otherwise onDatabaseSet does it later.
    setupElement();
    initElement(kAELListened, std::size(kAELListened), "Learn a hardware controller", "Clear the hardware controller",
                "Remove the abstract controller");
    // These names are only displayed from the layer; nothing here would write typed text back.
    for (uint32_t id : {eLearnedName, eName})
        if (auto* edit = dynamic_cast<QZ::XGL::TextEditControl*>(getControl(id)))
            edit->setReadOnly(true);
    return true;
}

// Null when there is no database, no real-time control part or no parameter bound to the
// fingerprint. Callers must check it each time.
QZ::VANE::COMP::ParameterBase* AELElement::findParameter() const
{
    QZ::VANE::DB::Database* database = getDatabasePtr();
    QZ::VANE::DB::RealTimeControlDB* control = database ? database->getRealTimeControlDB() : nullptr;
    return control ? control->getRemoteControlDB().findEventListener(getAbstractFingerprint()) : nullptr;
}

// Also runs on every invalidate of the row, through the base class, so it must not call the row's
// own invalidate: that would recurse without end.
void AELElement::setupElement()
{
    QZ::VANE::DB::AELayer* layer = getLayer();
    if (!canFill() || layer == nullptr)
        return;
    setText(eName, upperCase(layer->getName(getAbstractFingerprint())));
    setText(eLearnedName, upperCase(layer->getRealName(getAbstractFingerprint())));
    if (QZ::XGL::Control* remove = getControl(eRemove))
        remove->setEnable(layer->isDeleteAble(getAbstractFingerprint()));
    QZ::VANE::COMP::ParameterBase* parameter = findParameter();
    if (parameter != nullptr) {
        const QZ::VANE::COMP::Component* component = parameter->getComponent();
        setText(eComponentName, upperCase(component ? component->getComponentName() : std::string()));
        setText(eParameterName, upperCase(parameter->getDisplayName() ? parameter->getDisplayName() : ""));
        // Setting the ends sends no value-changed event, so filling the slider does not write back
        // into the parameter.
        if (auto* slider = dynamic_cast<AELMinMaxSlider*>(getControl(eRange))) {
            slider->setMin(parameter->getRemoteMin());
            slider->setMax(parameter->getRemoteMax());
        }
    } else {
        setText(eComponentName, kNotAssigned);
        setText(eParameterName, kNotAssigned);
    }
    // A pedal sweeps any parameter; other controls only those that are not
    // plain on/off switches.
    const bool offerRange =
        parameter != nullptr &&
        (layer->isPedalType(getAbstractFingerprint()) || !parameter->hasFlag(QZ::VANE::COMP::ParameterBase::kSwitch));
    // Without a parameter this leaves the old range texts in place, but then offerRange is false
    // and the loop below hides them.
    updateLabels();
    for (uint32_t id : {eRangeMinText, eRangeMaxText, eRange, eRangeFrame})
        showControl(id, offerRange);
}

// Reads the range back from the parameter, not from the slider, so the texts show what is actually
// stored.
void AELElement::updateLabels()
{
    QZ::VANE::COMP::ParameterBase* parameter = findParameter();
    if (parameter == nullptr)
        return;
    std::string low;
    std::string high;
    if (QZ::VANE::COMP::ValueToTextFunction toText = parameter->getValueToText()) {
        toText(parameter->getRemoteMin(), low, nullptr);
        toText(parameter->getRemoteMax(), high, nullptr);
    } else {
        // Without a text function the range shows in percent.
        low = std::to_string(int(parameter->getRemoteMin() * 100.0f + 0.5f)) + " %";
        // Adding 0.5 before the cut to int rounds to the nearest percent: 0.256 gives 26.1 and
        // shows as 26 %.
        high = std::to_string(int(parameter->getRemoteMax() * 100.0f + 0.5f)) + " %";
    }
    setText(eRangeMinText, low);
    setText(eRangeMaxText, high);
}

void AELElement::openTargetMenu(const QZ::GP::Point& point)
{
    QZ::VANE::DB::Database* database = getDatabasePtr();
    if (auto* ui = dynamic_cast<QZ::VANE::DB::UIDatabaseKV*>(database ? database->getUIDatabase() : nullptr))
        ui->doTargetMenu(point, getAbstractFingerprint(),
                         [this, alive = std::weak_ptr<char>(m_pAlive)](QZ::VANE::COMP::ParameterBase*) {
                             // Must be tested before anything touches this, which dangles once the
                             // row is destroyed. The picked parameter is ignored because
                             // setupElement looks up the new assignment itself.
                             if (!alive.expired())
                                 setupElement();
                         });
}

bool AELElement::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (event == QZ::UIA::eEvtMouseButton && data != nullptr) {
        const auto& button = *static_cast<const QZ::UIA::MouseButtonEventData*>(data);
        QZ::XGL::Control* area = getControl(eTargetArea);
        // Buttons 1 and 2 both open the menu, on the press; the release is excluded so that one
        // click does not open it twice.
        if ((button.button == 1 || button.button == 2) && button.action != kTargetRelease && area != nullptr &&
            inside(area->getPosition(), button.x, button.y)) {
            // A copy is converted because the hit test above needs form coordinates and the menu
            // needs window coordinates.
            QZ::GP::Point point(button.x, button.y);
            translatePointToWindow(point);
            openTargetMenu(point);
            return true;
        }
    }
    // Timer events must reach the base class too, since they drive the blinking of the learn
    // frame.
    return EditorElement::onEvent(event, data);
}

bool AELElement::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data)
{
    if (event != QZ::XGL::eCtlValueChanged)
        return false;
    if (handleCommonButton(controlID))
        return true;
    if (controlID == eRange && data != nullptr) {
        // The cast below relies on the control ID: the range slider sends its value changes as
        // RangeEventData. The ends are stored as sent, so a minimum above the maximum is kept.
        if (QZ::VANE::COMP::ParameterBase* parameter = findParameter()) {
            const auto& range = *static_cast<const AELMinMaxSlider::RangeEventData*>(data);
            parameter->setRemoteMin(range.minimum);
            parameter->setRemoteMax(range.maximum);
        }
        // Only the texts need refreshing; the slider already stands at the new values.
        updateLabels();
    }
    return true;
}

} // namespace QZ::VANE::GUI
