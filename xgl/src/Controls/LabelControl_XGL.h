// Static text and picture: a panel (colour fill or one frame of a picture)
// with a text inside it. It takes no input and sizes itself to its panel
// picture.
#pragma once

#include "xgl/src/Controls/TextPanelControl_XGL.h"

namespace QZ::XGL {

class LabelControl : public TextPanelControl {
public:
    // Version 1 lacks the picture index.
    static constexpr uint32_t kRecordVersion = 2;

    LabelControl();

    static const char* getClassID() { return "Label"; }
    static void doRegister();
    static Control* createControl();

    // Fits the rectangle to one frame of the panel picture.
    void adjustSize() { fitToPanel(); }
    uint32_t getPictureIndex() const { return m_uPictureIndex; }
    void setPictureIndex(uint32_t index);

    void onInit(Form* form) override;
    void onDraw(UIA::Picture& picture) override;
    using Control::onDraw;
    bool read(GP::Stream& stream) override;
    // Version 2, or 1 when the toolkit is asked for its first records.
    bool write(GP::Stream& stream) override;

protected:
    void onPanelChanged() override;

private:
    uint32_t m_uPictureIndex = 0;
};

} // namespace QZ::XGL
