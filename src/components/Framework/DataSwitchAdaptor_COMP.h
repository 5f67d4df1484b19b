// The adaptor of a switch whose state the audio data keeps and may change on
// its own (a channel selector, a learning switch that ends by itself):
// writing calls the data's setter, reading its getter.
#pragma once

#include "src/components/Framework/ValueAdaptor_COMP.h"

namespace QZ::VANE::COMP {

template <class D, void (D::*Set)(bool), bool (D::*Get)()>
class DataSwitchAdaptor : public ValueAdaptor<bool> {
public:
    void onValueChanged(ComponentAudioData* data, const bool& on) override { (static_cast<D*>(data)->*Set)(on); }
    bool getRealValue(ComponentAudioData* data) override { return (static_cast<D*>(data)->*Get)(); }
};

} // namespace QZ::VANE::COMP
