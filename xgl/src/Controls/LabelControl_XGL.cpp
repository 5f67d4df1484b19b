#include "xgl/src/Controls/LabelControl_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"
#include "xgl/src/Init_XGL.h"

namespace QZ::XGL {

LabelControl::LabelControl() { setFormLayer(0); }

void LabelControl::doRegister() { addControlClass(&LabelControl::getClassID, &LabelControl::createControl); }

Control* LabelControl::createControl() { return new LabelControl; }

void LabelControl::setPictureIndex(uint32_t index)
{
    if (index == m_uPictureIndex)
        return;
    m_uPictureIndex = index;
    invalidate(0);
}

void LabelControl::onPanelChanged()
{
    fitToPanel();
    invalidate(0);
}

void LabelControl::onInit(Form* form)
{
    TextPanelControl::onInit(form);
    fitToPanel();
}

void LabelControl::onDraw(UIA::Picture& picture) { drawPanel(picture, m_uPictureIndex); }

bool LabelControl::read(GP::Stream& stream)
{
    if (!Control::read(stream))
        return false;
    const uint32_t version = stream.readU32();
    if (!stream.isOk())
        return false;
    if (!DETAIL::isKnownRecordVersion(version, kRecordVersion, "Label control"))
        return false;
    if (!m_item.read(stream))
        return false;
    m_uPictureIndex = version >= 2 ? stream.readU32() : 0;
    return stream.isOk();
}

bool LabelControl::write(GP::Stream& stream)
{
    if (!Control::write(stream))
        return false;
    const bool first = Lib::getWriteVersion() == Lib::eWriteVersion3000000;
    stream.writeU32(first ? 1 : kRecordVersion);
    m_item.write(stream);
    if (!first)
        stream.writeU32(m_uPictureIndex);
    return stream.isOk();
}

} // namespace QZ::XGL
