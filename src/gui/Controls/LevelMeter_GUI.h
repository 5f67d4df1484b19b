// The product's segmented level meter: a level 0..1 shown as a row or
// column of picture segments, with a high-level zone, a peak lamp held for
// a while, a limited fall speed and an optional bipolar mode lit from the
// centre. Its subclasses differ only in pictures, orientation, segment
// sizes and timing. Owners feed it with setLevel once per timer tick.
#pragma once

#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Detail/PanelItem_XGL.h"

#include <cstdint>

namespace QZ::VANE::GUI {

class LevelMeter : public QZ::XGL::Control {
public:
    // Picture ID meaning "no picture": that kind of segment is not drawn.
    static constexpr int32_t kNoPicture = -1;
    // Levels below this are silence.
    static constexpr float kSilence = 1e-11f;

    enum eItem : uint32_t { eLevelOff, eLevelOn, eHighOff, eHighOn, ePeakOff, ePeakOn, eItemCount };

    LevelMeter() = default;
    ~LevelMeter() override;

    static const char* getClassID() { return "LevelMeter"; }
    static QZ::XGL::Control* createControl() { return new LevelMeter(); }

    // Rises at once, falls by at most one update interval per call; a level
    // at or above the peak level lights the peak lamp for
    // getPeakExpiresUpdateIntervalls() calls. Non-finite levels read as 0.
    void setLevel(float level);
    float getLevel() const { return m_fLevel; }
    void setHighLevel(float level);
    float getHighLevel() const { return m_fHighLevel; }
    void setPeakLevel(float level);
    float getPeakLevel() const { return m_fPeakLevel; }
    void setUpdateInterval(float interval) { m_fUpdateInterval = interval; }
    void setBiPolar(bool bipolar) { m_bBiPolar = bipolar; }
    bool getBiPolar() const { return m_bBiPolar; }
    void setFatPeakVisualisation(bool fat);
    bool getFatPeakVisualisation() const { return m_bFatPeak; }
    void showPeak() { m_iPeakHold = getPeakExpiresUpdateIntervalls(); }
    int32_t getPeakHold() const { return m_iPeakHold; }

    QZ::XGL::DETAIL::PanelItem& getPanelItem(eItem item) { return m_aItems[item]; }
    QZ::XGL::DETAIL::PanelItem& getLevelOnPanel() { return m_aItems[eLevelOn]; }
    QZ::XGL::DETAIL::PanelItem& getHighOnPanel() { return m_aItems[eHighOn]; }

    virtual int32_t getLevelOffPicID() const { return 241; }
    virtual int32_t getLevelOnPicID() const { return 243; }
    virtual int32_t getHighOffPicID() const { return 241; }
    virtual int32_t getHighOnPicID() const { return 242; }
    virtual int32_t getPeakOffPicID() const { return 241; }
    virtual int32_t getPeakOnPicID() const { return 244; }
    virtual int32_t getItemHeight() const { return 2; }
    virtual int32_t getItemWidth() const { return 2; }
    virtual int32_t getPeakItemHeight() const { return 4; }
    virtual int32_t getPeakItemWidth() const { return 4; }
    virtual bool isOrientationVertical() const { return true; }
    virtual bool hasPeakLamp() const { return true; }
    virtual float getUpdateIntervall() const { return m_fUpdateInterval; }
    virtual int32_t getPeakExpiresUpdateIntervalls() const { return int32_t(getUpdateIntervall() * 2000.0f); }

    // The picture ID of an item.
    int32_t getPicID(eItem item) const;

    void onInit(QZ::XGL::Form* form) override;
    void onDestroy() override;
    bool onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& region) override;
    using QZ::XGL::Control::onDraw;

private:
    // The meter's length in whole segments, and how much of it the level
    // lights, in pixels.
    int32_t getUsableLength() const;
    int32_t getLevelLength() const;
    void drawVertical(QZ::UIA::Picture& picture, const QZ::GP::Rect& clip);
    void drawHorizontal(QZ::UIA::Picture& picture, const QZ::GP::Rect& clip);
    void drawSegment(QZ::UIA::Picture& picture, eItem item, const QZ::GP::Rect& segment, const QZ::GP::Rect& clip);

    float m_fLevel = 0.0f;
    float m_fHighLevel = 0.72f;
    float m_fPeakLevel = 0.95f;
    bool m_bFatPeak = true;
    bool m_bBiPolar = false;
    float m_fUpdateInterval = 1.0f / 30.0f;
    int32_t m_iPeakHold = 0;
    QZ::XGL::DETAIL::PanelItem m_aItems[eItemCount];
};

} // namespace QZ::VANE::GUI
