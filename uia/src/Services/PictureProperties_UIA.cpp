/*
 * Moves the properties between a PictureProperties object and a stream as a fixed run of fields.
 * Nothing in the record tags a field, so read and write must keep the same order and widths. read
 * gathers all values in locals, tests the stream and only then hands them to the virtual setters.
 */
#include "uia/src/Services/PictureProperties_UIA.h"

#include "gp/src/Common/Stream_GP.h"

namespace QZ::UIA {

namespace {

constexpr uint32_t kPropertiesVersion = 1;

bool propertiesStreamOk(GP::Stream& stream)
{
    // A stream without storage counts as failed.
    return stream.getStorage() && stream.getStorage()->isOk();
}

} // namespace

bool PictureProperties::read(GP::Stream& stream)
{
    stream.readU32(); // version: any is accepted
    const bool alpha = stream.readU8() != 0;
    const uint32_t orientation = stream.readU32();
    const uint32_t frames = stream.readU32();
    const uint32_t resizable = stream.readU32();
    const int32_t top = stream.readS32();
    const int32_t bottom = stream.readS32();
    const int32_t left = stream.readS32();
    const int32_t right = stream.readS32();
    if (!propertiesStreamOk(stream))
        return false;
    setAlphaChannel(alpha);
    setAnimationOrientation(static_cast<eOrientation>(orientation));
    setNumAnimations(frames);
    // The flags go in as one raw word, since the resizable setters each change a single bit.
    m_uResizable = resizable;
    setFixedTop(top);
    setFixedBottom(bottom);
    setFixedLeft(left);
    setFixedRight(right);
    return true;
}

bool PictureProperties::write(GP::Stream& stream) const
{
    stream.writeU32(kPropertiesVersion);
    stream.writeBoolean(m_bAlphaChannel);
    stream.writeU32(m_eOrientation);
    stream.writeU32(m_uNumAnimations);
    stream.writeU32(m_uResizable);
    stream.writeS32(m_iFixedTop);
    stream.writeS32(m_iFixedBottom);
    stream.writeS32(m_iFixedLeft);
    stream.writeS32(m_iFixedRight);
    return propertiesStreamOk(stream);
}

} // namespace QZ::UIA
