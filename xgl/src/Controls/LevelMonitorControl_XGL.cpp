#include "xgl/src/Controls/LevelMonitorControl_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"

#include <algorithm>

namespace QZ::XGL {

void LevelMonitorControl::doRegister()
{
    addControlClass(&LevelMonitorControl::getClassID, &LevelMonitorControl::createControl);
    addControlClass("levelMonitor.dll", &LevelMonitorControl::createControl);
}

Control* LevelMonitorControl::createControl() { return new LevelMonitorControl; }

// The frame of a run of `frames` for a value of the range; a range of 0
// counts as 1. The product is taken in 64 bits so large values never wrap.
static uint32_t meterFrameFor(uint32_t frames, uint32_t value, uint32_t range)
{
    if (frames == 0)
        return 0;
    const uint64_t frame = uint64_t(frames) * value / std::max(range, 1u);
    return uint32_t(std::min<uint64_t>(frame, frames - 1));
}

bool LevelMonitorControl::updateCurPictures()
{
    const uint32_t level = meterFrameFor(m_uLevelFrames, m_uLevel, m_uRange);
    const uint32_t peak = meterFrameFor(m_uPeakFrames, m_uPeak, m_uRange);
    const bool changed = level != m_uCurLevel || peak != m_uCurPeak;
    m_uCurLevel = level;
    m_uCurPeak = peak;
    return changed;
}

void LevelMonitorControl::applyLevel(uint32_t& field, uint32_t value)
{
    if (value == field)
        return;
    field = value;
    if (updateCurPictures())
        invalidate(0);
}

void LevelMonitorControl::setLevel(uint32_t level) { applyLevel(m_uLevel, level); }
void LevelMonitorControl::setPeak(uint32_t peak) { applyLevel(m_uPeak, peak); }
void LevelMonitorControl::setRange(uint32_t range) { applyLevel(m_uRange, range); }

void LevelMonitorControl::setNumPeakPictures(uint32_t count)
{
    if (count == m_uPeakFrames)
        return;
    m_uPeakFrames = count;
    if (getPicture())
        countFrames();
}

void LevelMonitorControl::countFrames()
{
    const uint32_t frames = getPicture() ? getPicture()->getNumAnimations() : 0;
    m_uPeakFrames = std::min(m_uPeakFrames, frames);
    m_uLevelFrames = frames - m_uPeakFrames;
}

void LevelMonitorControl::setPictureID(uint32_t id)
{
    if (id == m_strip.getPictureID())
        return;
    setPanelItemPictureID(m_strip, id);
    if (getPicture()) {
        countFrames();
        updateCurPictures();
        adjustSize();
    }
    invalidate(0);
}

void LevelMonitorControl::setExternalPicture(UIA::Picture* picture)
{
    m_strip.setExternalPicture(picture);
    countFrames();
    updateCurPictures();
    adjustSize();
    invalidate(0);
}

void LevelMonitorControl::adjustSize()
{
    if (!getPicture())
        return;
    const GP::Rect& r = getPosition();
    const UIA::Picture* strip = getPicture();
    const GP::Rect fitted(r.x1, r.y1, r.x1 + strip->getAnimationWidth(), r.y1 + strip->getAnimationHeight());
    if (!(fitted == r))
        setPosition(fitted);
}

bool LevelMonitorControl::isTransparent() const { return !getPicture() || getPicture()->hasAlphaChannel(); }

void LevelMonitorControl::onInit(Form* form)
{
    Control::onInit(form);
    initPanelItem(m_strip);
    if (getPicture()) {
        countFrames();
    } else {
        m_uLevelFrames = 0;
        m_uPeakFrames = 0;
    }
    updateCurPictures();
    adjustSize();
}

void LevelMonitorControl::onDestroy()
{
    deInitPanelItem(m_strip);
    Control::onDestroy();
}

void LevelMonitorControl::onDraw(UIA::Picture& picture)
{
    if (!getPicture())
        return;
    const GP::Rect& r = getPosition();
    if (m_uLevelFrames != 0)
        picture.putPicture(r.x1, r.y1, *getPicture(), m_uCurLevel, nullptr);
    if (m_uPeakFrames != 0)
        picture.putPicture(r.x1, r.y1, *getPicture(), m_uLevelFrames + m_uCurPeak, nullptr);
}

bool LevelMonitorControl::read(GP::Stream& stream)
{
    if (!Control::read(stream))
        return false;
    const uint32_t version = stream.readU32();
    if (!stream.isOk() || version < kOldestRecordVersion)
        return false;
    if (!DETAIL::isKnownRecordVersion(version, kRecordVersion, "LevelMonitor control"))
        return false;
    stream.readU32(); // reference tag (version 3) or unused word (version 2)
    const uint32_t pictureID = stream.readU32();
    if (version == 3) {
        setPanelItemPictureID(m_strip, pictureID);
        m_uRange = stream.readU32();
        m_uPeakFrames = stream.readU32();
    } else {
        setPictureID(pictureID);
        for (int i = 0; i < 3; ++i)
            stream.readU32();
        m_uPeakFrames = stream.readU32();
        m_uRange = stream.readU32();
        stream.readU32();
    }
    updateCurPictures();
    return stream.isOk();
}

bool LevelMonitorControl::write(GP::Stream& stream)
{
    const bool base = Control::write(stream);
    stream.writeU32(kRecordVersion);
    stream.writeU32(1);
    stream.writeU32(m_strip.getPictureID());
    stream.writeU32(m_uRange);
    stream.writeU32(m_uPeakFrames);
    return base && stream.isOk();
}

} // namespace QZ::XGL
