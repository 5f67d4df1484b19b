// What a picture says about itself beyond its pixels: whether its alpha
// bytes count, whether it is a strip of animation frames, and which borders
// stay fixed when it is drawn stretched. Stored beside skin pictures as a
// 33-byte record.
#pragma once

#include <cstdint>

namespace QZ::GP {
class Stream;
} // namespace QZ::GP

namespace QZ::UIA {

class PictureProperties {
public:
    // How the frames of an animation strip stand.
    enum eOrientation : uint32_t {
        eFramesStacked = 1,    // top to bottom
        eFramesSideBySide = 2  // left to right
    };
    // Resizable flags.
    enum eResizable : uint32_t {
        eVertResizable = 0x1,
        eHorzResizable = 0x2
    };
    // Size of the record that read and write transfer.
    static constexpr int32_t kRecordSize = 33;

    PictureProperties() = default;
    virtual ~PictureProperties() = default;

    virtual void setAlphaChannel(bool on) { m_bAlphaChannel = on; }
    virtual void setHorizontalAnimation(bool on) { m_eOrientation = on ? eFramesSideBySide : eFramesStacked; }
    virtual void setAnimationOrientation(eOrientation orientation) { m_eOrientation = orientation; }
    virtual void setNumAnimations(uint32_t count) { m_uNumAnimations = count; }
    virtual void setVertResizable(bool on) { setResizableBit(eVertResizable, on); }
    virtual void setHorzResizable(bool on) { setResizableBit(eHorzResizable, on); }
    virtual void setFixedTop(int32_t pixels) { m_iFixedTop = pixels; }
    virtual void setFixedBottom(int32_t pixels) { m_iFixedBottom = pixels; }
    virtual void setFixedLeft(int32_t pixels) { m_iFixedLeft = pixels; }
    virtual void setFixedRight(int32_t pixels) { m_iFixedRight = pixels; }
    // The record in the stream's byte order: u32 version (1), alpha byte,
    // u32 orientation, u32 frame count, u32 resizable flags, s32 fixed top,
    // bottom, left, right. read changes nothing unless the whole record
    // arrived and answers whether it did.
    virtual bool read(GP::Stream& stream);
    virtual bool write(GP::Stream& stream) const;

    bool hasAlphaChannel() const { return m_bAlphaChannel; }
    eOrientation getAnimationOrientation() const { return m_eOrientation; }
    uint32_t getNumAnimations() const { return m_uNumAnimations; }
    uint32_t getResizableFlags() const { return m_uResizable; }
    bool isVertResizable() const { return (m_uResizable & eVertResizable) != 0; }
    bool isHorzResizable() const { return (m_uResizable & eHorzResizable) != 0; }
    int32_t getFixedTop() const { return m_iFixedTop; }
    int32_t getFixedBottom() const { return m_iFixedBottom; }
    int32_t getFixedLeft() const { return m_iFixedLeft; }
    int32_t getFixedRight() const { return m_iFixedRight; }

private:
    void setResizableBit(uint32_t bit, bool on) { m_uResizable = on ? (m_uResizable | bit) : (m_uResizable & ~bit); }

    bool m_bAlphaChannel = false;
    eOrientation m_eOrientation = eFramesStacked;
    uint32_t m_uNumAnimations = 0; // 0 and 1 both mean a single picture
    uint32_t m_uResizable = 0;
    int32_t m_iFixedTop = 0;
    int32_t m_iFixedBottom = 0;
    int32_t m_iFixedLeft = 0;
    int32_t m_iFixedRight = 0;
};

} // namespace QZ::UIA
