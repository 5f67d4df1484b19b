// A picture-strip level meter: the strip holds a run of level frames
// (empty to full) followed by a run of peak frames; the control shows the
// level frame for the level and, over it, the peak frame for the peak. A
// range of 0 counts as 1.
#pragma once

#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Detail/PanelItem_XGL.h"

namespace QZ::XGL {

class LevelMonitorControl : public Control {
public:
    static constexpr uint32_t kRecordVersion = 3;
    static constexpr uint32_t kOldestRecordVersion = 2;
    static constexpr uint32_t kDefaultRange = 255;

    static const char* getClassID() { return "LevelMonitor"; }
    static void doRegister();
    static Control* createControl();

    uint32_t getLevel() const { return m_uLevel; }
    uint32_t getPeak() const { return m_uPeak; }
    uint32_t getRange() const { return m_uRange; }
    void setLevel(uint32_t level);
    void setPeak(uint32_t peak);
    void setRange(uint32_t range);
    uint32_t getNumPeakPictures() const { return m_uPeakFrames; }
    void setNumPeakPictures(uint32_t count);
    uint32_t getNumLevelPictures() const { return m_uLevelFrames; }
    uint32_t getCurLevelPicture() const { return m_uCurLevel; }
    uint32_t getCurPeakPicture() const { return m_uCurPeak; }
    // Recomputes both frames; true when either changed.
    bool updateCurPictures();

    uint32_t getPictureID() const { return m_strip.getPictureID(); }
    // On a form the strip of the ID comes from the form's picture manager.
    void setPictureID(uint32_t id);
    UIA::Picture* getPicture() const { return m_strip.getPicture(); }
    // Shows a strip the caller owns and counts its frames.
    void setExternalPicture(UIA::Picture* picture);
    // Takes one frame's size at the same top-left.
    void adjustSize();

    bool isTransparent() const override;
    void onInit(Form* form) override;
    void onDestroy() override;
    void onDraw(UIA::Picture& picture) override;
    using Control::onDraw;
    bool read(GP::Stream& stream) override;
    bool write(GP::Stream& stream) override;

private:
    void countFrames();
    void applyLevel(uint32_t& field, uint32_t value);

    // The strip: the picture of its ID, or one the caller owns.
    DETAIL::PanelItem m_strip;
    uint32_t m_uLevelFrames = 0;
    uint32_t m_uPeakFrames = 0;
    uint32_t m_uRange = kDefaultRange;
    uint32_t m_uLevel = 0;
    uint32_t m_uPeak = 0;
    uint32_t m_uCurLevel = 0;
    uint32_t m_uCurPeak = 0;
};

} // namespace QZ::XGL
