/*
 * Keeps a picture's settings in the entry as well as in the loaded picture, so that they outlive
 * the picture and apply again at the next load. A setter writes the entry first and then the
 * picture if there is one; setResource hands the settings to a picture that arrives later.
 */
#include "xgl/src/Resources/PictureEntry_XGL.h"

namespace QZ::XGL::DETAIL {

void PictureEntry::setResource(UIA::CGPicture* picture)
{
    // A picture passed in now belongs to the entry, which deletes it in dropResource or its
    // destructor. One already held is not deleted here, so the entry should be empty, as
    // allocResource makes sure.
    ResourceEntry::setResource(picture);
    if (!picture)
        return;
    picture->setAlphaChannel(hasAlphaChannel());
    picture->setAnimationOrientation(getAnimationOrientation());
    picture->setNumAnimations(getNumAnimations());
    picture->setVertResizable(isVertResizable());
    picture->setHorzResizable(isHorzResizable());
    picture->setFixedTop(getFixedTop());
    picture->setFixedBottom(getFixedBottom());
    picture->setFixedLeft(getFixedLeft());
    picture->setFixedRight(getFixedRight());
}

bool PictureEntry::read(GP::Stream& stream)
{
    // A listed alpha setting must survive loading, so createAndInitResource is told not to take it
    // from the image.
    m_bDetectAlpha = false;
    PictureProperties::read(stream);
    return stream.isOk();
}

bool PictureEntry::write(GP::Stream& stream) const
{
    PictureProperties::write(stream);
    return stream.isOk();
}

// Each setter keeps the entry and a loaded picture in step.
#define KORVANE_PICTURE_ENTRY_SETTER(name, type)                                                                       \
    void PictureEntry::name(type value)                                                                                \
    {                                                                                                                  \
        PictureProperties::name(value);                                                                                \
        if (getResource())                                                                                             \
            getResource()->name(value);                                                                                \
    }

// With no picture loaded, setFixedTop(4) changes just the entry.
KORVANE_PICTURE_ENTRY_SETTER(setAlphaChannel, bool)
KORVANE_PICTURE_ENTRY_SETTER(setVertResizable, bool)
KORVANE_PICTURE_ENTRY_SETTER(setHorzResizable, bool)
KORVANE_PICTURE_ENTRY_SETTER(setHorizontalAnimation, bool)
KORVANE_PICTURE_ENTRY_SETTER(setAnimationOrientation, eOrientation)
KORVANE_PICTURE_ENTRY_SETTER(setFixedTop, int32_t)
KORVANE_PICTURE_ENTRY_SETTER(setFixedBottom, int32_t)
KORVANE_PICTURE_ENTRY_SETTER(setFixedLeft, int32_t)
KORVANE_PICTURE_ENTRY_SETTER(setFixedRight, int32_t)
KORVANE_PICTURE_ENTRY_SETTER(setNumAnimations, uint32_t)

#undef KORVANE_PICTURE_ENTRY_SETTER

} // namespace QZ::XGL::DETAIL
