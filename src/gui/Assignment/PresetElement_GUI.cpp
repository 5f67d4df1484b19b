/*
 * Shows one selector in a form row and writes an edited number back to the layer. init builds the
 * form and fills it through setupElement, which can be called again to refresh the row;
 * onControlEvent takes the buttons first and then the number. The selector is addressed by its
 * abstract fingerprint, and both reading and writing test for the preset kind before the bank
 * kind.
 */
#include "src/gui/Assignment/PresetElement_GUI.h"

#include "src/database/AELayer_DB.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Controls/ValueEditControl_XGL.h"

namespace QZ::VANE::GUI {

namespace {
constexpr uint32_t kPresetListened[] = {EditorElement::eLearn, EditorElement::eClear, EditorElement::eRemove,
                                  PresetElement::eNumber};
} // namespace

bool PresetElement::init()
{
    // A repeated call reports success without setting the row up twice.
    if (isInitialized())
        return true;
    if (!QZ::XGL::Form::init())
        return false;
    setupElement();
    initElement(kPresetListened, std::size(kPresetListened), "Learn a preset controller", "Clear the preset controller",
                "Remove the preset controller");
    for (uint32_t id : {eLearnedName, eName})
        if (auto* edit = dynamic_cast<QZ::XGL::TextEditControl*>(getControl(id))) {
            edit->setReadOnly(true);
            edit->setMultiLine(true);
        }
    return true;
}

// Without a layer, or when canFill refuses, the controls keep what they show.
void PresetElement::setupElement()
{
    QZ::VANE::DB::AELayer* layer = getLayer();
    if (!canFill() || layer == nullptr)
        return;
    const AbstractFingerprint abstract = getAbstractFingerprint();
    setText(eName, upperCase(layer->getName(abstract)));
    auto* number = dynamic_cast<QZ::XGL::ValueEditControl*>(getControl(eNumber));
    const bool preset = layer->isPresetSelectType(abstract);
    if (preset || layer->isBankSelectType(abstract)) {
        if (number != nullptr) {
            // Only one of the two kinds is read, and onControlEvent picks the setter in the same
            // order, so a number goes back to where it came from.
            const int value = preset ? layer->getPresetValue(abstract) : layer->getBankValue(abstract);
            number->setValue(QZ::XGL::Value(value, QZ::XGL::eValueModeInt), false, 0, nullptr, true);
        }
        showControl(eNumber, true);
        if (QZ::XGL::Control* frame = getControl(eNumberFrame))
            frame->setVisible(true);
    } else {
        // The learned control's name takes the number's place.
        QZ::XGL::Control* learned = getControl(eLearnedName);
        // Only the right edge moves: a name spanning 100 to 180 beside a number ending at 220 then
        // spans 100 to 220.
        if (learned != nullptr && number != nullptr) {
            QZ::GP::Rect r = learned->getPosition();
            r.x2 = number->getPosition().x2;
            learned->setPosition(r);
        }
        showControl(eNumber, false);
        if (QZ::XGL::Control* frame = getControl(eNumberFrame))
            frame->setVisible(false);
    }
    setText(eLearnedName, upperCase(layer->getRealName(abstract)));
    // The layer decides whether this selector may be removed.
    if (QZ::XGL::Control* remove = getControl(eRemove))
        remove->setEnable(layer->isDeleteAble(abstract));
}

bool PresetElement::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data)
{
    if (event != QZ::XGL::eCtlValueChanged)
        return false;
    if (handleCommonButton(controlID))
        return true;
    QZ::VANE::DB::AELayer* layer = getLayer();
    if (controlID == eNumber && data != nullptr && layer != nullptr) {
        const auto& edit = *static_cast<const QZ::XGL::ValueEditControl::ValueEditEventData*>(data);
        // The conversion drops any fraction, so 12.9 is stored as 12.
        const int32_t value = int32_t(edit.value.getFloat());
        if (layer->isPresetSelectType(getAbstractFingerprint()))
            layer->setPresetValue(getAbstractFingerprint(), value);
        else if (layer->isBankSelectType(getAbstractFingerprint()))
            layer->setBankValue(getAbstractFingerprint(), value);
    }
    // A value change counts as handled even if no number was written, for instance when there is
    // no layer.
    return true;
}

} // namespace QZ::VANE::GUI
