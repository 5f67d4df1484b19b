/*
 * Keeps a knob and its bound parameter in step. User input passes through onEvent() to the base
 * selector, whose edit notices come back to onControlEvent() as grab, recorded write and release.
 * In the other direction the timer tick, the end of a drag and a new binding bring the parameter
 * into the knob through showParameterValue(). A static map, shared by the knobs and keyed by
 * picture ID, holds the translucent copies that are drawn over the knob at the modulated position;
 * it outlives the single knob and is emptied by staticDeInit().
 */
#include "src/gui/Controls/VaneSelectorControl_GUI.h"

#include "src/components/Framework/ParameterBase_COMP.h"
#include "uia/src/Services/CachePicture_UIA.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace QZ::VANE::GUI {

using QZ::VANE::COMP::ParameterBase;

VaneSelectorControl::~VaneSelectorControl() = default;

bool VaneSelectorControl::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    const bool leftRelease = event == QZ::UIA::eEvtMouseButton && data != nullptr &&
                             static_cast<const QZ::UIA::MouseButtonEventData*>(data)->button == eLeftButton &&
                             static_cast<const QZ::UIA::MouseButtonEventData*>(data)->action == eRelease;
    // An event taken here goes no further: neither the hint nor the base selector sees it.
    if (handleParameterEvent(event, data, m_bRemoteTarget))
        return true;
    doHintEvent(event, data);
    const bool handled = sendEventsToBaseClass() && QZ::XGL::SelectorControl::onEvent(event, data);
    // Changes that arrived during the drag were consumed by the dirty test;
    // the released knob shows where the parameter is now.
    if (leftRelease)
        showParameterValue();
    return handled;
}

void VaneSelectorControl::onInit(QZ::XGL::Form* form)
{
    HintSelector::onInit(form);
    addEventListener(this);
    setTimer(kUpdateTimerID, 1);
    if (getVertical()) {
        const float sign = getDragScale() < 0.0f ? -1.0f : 1.0f;
        // Only the size of the drag scale is replaced; its sign is kept, so a reversed drag stays
        // reversed. A control 64 pixels high gets 64 / 128 = 0.5.
        setDragScale(sign * float(getPosition().getHeight()) * kDragScalePerPixel);
    } else {
        setDragScale(1.0f);
    }
    // The first knob with a picture ID builds the ghost, and later knobs with the same ID find it
    // in the map.
    if (s_aPicMap.find(getPictureID()) == s_aPicMap.end())
        createModulationPicture();
}

void VaneSelectorControl::onDestroy()
{
    // A gesture still open (a wheel turn's second not yet over) ends with
    // the knob.
    if (getEditCount() > 0)
        unTouch();
    removeEventListener(this);
    deleteTimer(kUpdateTimerID);
    HintSelector::onDestroy();
}

// While the knob is dragged its hint is the parameter's name and value text;
// under a resting mouse the value follows the panel's tooltip on a line of
// its own, so a knob always tells what it is set to.
bool VaneSelectorControl::getHintText(std::string& text)
{
    if (!showsValueHint())
        return HintSelector::getHintText(text);
    const std::string& tooltip = getHintTextString();
    text = (hasMouseCapture() || tooltip.empty() ? std::string() : tooltip + "\n") + getValueHintText();
    return true;
}

bool VaneSelectorControl::canShowHint() const
{
    return showsValueHint() || HintSelector::canShowHint();
}

bool VaneSelectorControl::showsValueHint() const
{
    return hasParameter() && (hasMouseCapture() || getHintEnabled());
}

// The selector's edit bracket is the user's gesture as the host sees it: a
// press and its drag up to the release, or a run of wheel detents up to a
// second without one, is one grab, its writes and one release.
bool VaneSelectorControl::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData*)
{
    if (controlID != getID())
        return false;
    switch (event) {
    case QZ::XGL::eCtlEditBegin:
        touch();
        return false;
    case QZ::XGL::eCtlEditEnd:
        unTouch();
        return false;
    case QZ::XGL::eCtlValueChanged:
        return recordEdit<float>(getValue());
    default:
        return false;
    }
}

void VaneSelectorControl::onUpdateTimerTick()
{
    if (!isDirty() || !hasParameter())
        return;
    if (!hasMouseCapture())
        showParameterValue();
    // Repaints even during a drag or when the knob itself did not move, because the ghost also
    // depends on the modulation offset.
    if (acceptsModulation(getParameter()))
        invalidate(0);
}

void VaneSelectorControl::onCapsuleSet()
{
    float fallback = 0.0f;
    getParameter()->getDefaultValue(fallback);
    // std::clamp needs its bounds in order, and a control's range may run backwards: a minimum of
    // 1 and a maximum of 0 give the bounds 0 and 1.
    setDefaultValue(std::clamp(fallback, lowerBound(), upperBound()));
    showParameterValue();
}

float VaneSelectorControl::lowerBound() const
{
    return std::min(getMinValue(), getMaxValue());
}

float VaneSelectorControl::upperBound() const
{
    return std::max(getMinValue(), getMaxValue());
}

void VaneSelectorControl::showParameterValue()
{
    if (!hasParameter())
        return;
    const float value = getParameterValue();
    // NaN would pass through std::clamp unchanged, so a value that is not finite leaves the knob
    // where it is.
    if (!std::isfinite(value))
        return;
    if (std::fabs(value - getValue()) > kFollowEpsilon)
        setValue(std::clamp(value, lowerBound(), upperBound()));
}

// ------------------------------------------------------------------- ghost knob

void VaneSelectorControl::createModulationPicture()
{
    const QZ::UIA::Picture* source = getPicture();
    if (source == nullptr || source->getData() == nullptr)
        return;
    auto* ghost = new QZ::UIA::CachePicture();
    // Assigns only the PictureProperties part, no pixels. The buffer comes from setSize(), which
    // therefore has to run before getData() is asked for the memory the loop fills.
    static_cast<QZ::UIA::PictureProperties&>(*ghost) = static_cast<const QZ::UIA::PictureProperties&>(*source);
    ghost->setSize(source->getWidth(), source->getHeight(), true);
    // Multiplied in 64 bits, so that a large picture cannot overflow the pixel count.
    const int64_t count = int64_t(source->getWidth()) * source->getHeight();
    const uint32_t* from = source->getData();
    uint32_t* to = ghost->getData();
    for (int64_t i = 0; i < count; ++i) {
        // Alpha 200 becomes 100, 255 becomes 127 and is cut to 125, and 0 stays 0, so transparent
        // surroundings remain so. The colour bits are kept.
        const uint32_t alpha = std::min<uint32_t>((from[i] >> 24) / 2, kGhostAlphaCap);
        to[i] = (alpha << 24) | (from[i] & 0x00FFFFFFu);
    }
    ghost->setAlphaChannel(true);
    // A new ID yields a null entry here, which delete ignores. When a ghost is rebuilt, pointers
    // handed out earlier by getModulationPicture() for this ID become invalid.
    delete s_aPicMap[getPictureID()];
    s_aPicMap[getPictureID()] = ghost;
}

const QZ::UIA::CachePicture* VaneSelectorControl::getModulationPicture(uint32_t pictureID)
{
    const auto entry = s_aPicMap.find(pictureID);
    return entry == s_aPicMap.end() ? nullptr : entry->second;
}

void VaneSelectorControl::staticDeInit()
{
    for (auto& entry : s_aPicMap)
        delete entry.second;
    // The pointers are dead after the loop; clearing the map makes lookups return null and lets a
    // later knob build its ghost again.
    s_aPicMap.clear();
}

uint32_t VaneSelectorControl::ghostFrame(uint32_t frames, bool disabledFrame, float m)
{
    const uint32_t spare = disabledFrame ? 2 : 1;
    // The highest frame number is one below the count, and a disabled frame at the end takes away
    // one more. 102 frames with a disabled one leave 100 steps, so m = 0.5 gives frame 50. The
    // comparison keeps the unsigned subtraction from wrapping with too few frames.
    const uint32_t usable = frames > spare ? frames - spare : 0;
    return uint32_t(float(usable) * ParameterBase::clampNormed(m) + 0.5f);
}

void VaneSelectorControl::onDraw(QZ::UIA::Picture& picture)
{
    drawKnob(picture);
}

void VaneSelectorControl::drawKnob(QZ::UIA::Picture& picture)
{
    // The knob goes first, so that the translucent ghost lies over it.
    HintSelector::onDraw(picture);
    drawModulationOverlay(picture);
}

void VaneSelectorControl::drawModulationOverlay(QZ::UIA::Picture& picture)
{
    ParameterBase* parameter = getParameter();
    if (parameter == nullptr || !acceptsModulation(parameter) || !getModulationVisualization())
        return;
    const QZ::UIA::CachePicture* ghost = getModulationPicture(getPictureID());
    if (ghost == nullptr)
        return;
    // The sum can leave the normalised range: 0.8 with an offset of 0.5 is shown as 1.
    const float m = ParameterBase::clampNormed(parameter->getNormedValue() + parameter->getModulationOffset());
    const bool showDisabled = !isEnabled() && getDisabledPicture();
    const QZ::GP::Rect& r = getPosition();
    if (getAnimation()) {
        const uint32_t frames = ghost->getNumAnimations();
        if (frames == 0)
            return;
        const uint32_t frame = showDisabled ? frames - 1 : ghostFrame(frames, getDisabledPicture(), m);
        picture.putPicture(r.x1, r.y1, *ghost, frame, nullptr);
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    // Without animation the picture is a moving handle, so m chooses a place instead of a frame,
    // held within the control's rectangle.
    getSliderPositionFromNormValue(m, x, y);
    x = std::clamp(x, r.x1, r.x2);
    y = std::clamp(y, r.y1, r.y2);
    picture.putPicture(x, y, *ghost, showDisabled ? 1 : 0, nullptr);
}

} // namespace QZ::VANE::GUI
