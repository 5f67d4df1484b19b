// The adaptor of a parameter whose value the audio data itself keeps and
// may change on its own (a learned threshold): writing calls the data's
// setter, reading its getter. Linear over 0..1, so the real value is the
// normalised one.
#pragma once

#include "src/components/Framework/LinearValueConverter_COMP.h"

namespace QZ::VANE::COMP {

template <class D, void (D::*Set)(float), float (D::*Get)()>
class DataValueAdaptor : public LinearValueConverter<float> {
public:
    DataValueAdaptor() : LinearValueConverter<float>(0.0f, 1.0f) {}

    void onValueChanged(ComponentAudioData* data, const float& value) override { (static_cast<D*>(data)->*Set)(value); }
    float getRealValue(ComponentAudioData* data) override { return (static_cast<D*>(data)->*Get)(); }
};

} // namespace QZ::VANE::COMP
