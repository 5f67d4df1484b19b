// The adaptor of a read-out parameter (a lamp or a meter): writing it does
// nothing, reading it returns a value of the audio data's kernel.
#pragma once

#include "src/components/Framework/ValueAdaptor_COMP.h"

namespace QZ::VANE::COMP {

template <class D, float (D::*Read)() const>
class ReadOutAdaptor : public ValueAdaptor<float> {
public:
    void onValueChanged(ComponentAudioData*, const float&) override {}
    float getRealValue(ComponentAudioData* data) override { return (static_cast<const D*>(data)->*Read)(); }
};

} // namespace QZ::VANE::COMP
