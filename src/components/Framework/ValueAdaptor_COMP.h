// A converter that also puts the real value where the audio code reads it.
#pragma once

#include "src/components/Framework/ValueConverter_COMP.h"

namespace QZ::VANE::COMP {

class ComponentAudioData;

// The contract every component's adaptor fulfils:
// - onValueChanged receives the real value after conversion and modulation
//   and stores it into the audio data (or the kernel embedded there). The
//   audio thread may call it: no allocation, no lock, no system call.
// - getRealValue returns what onValueChanged stored last, or what the audio
//   side changed since (a learned threshold, a switch that turned itself off).
// - real2Normed and normed2Real are inverse on 0..1 within rounding.
template <typename T>
class ValueAdaptor : public ValueConverter<T> {
public:
    void load(QZ::GP::Stream&) override {}
    void save(QZ::GP::Stream&) override {}

    virtual void onValueChanged(ComponentAudioData* data, const T& real) = 0;
    virtual T getRealValue(ComponentAudioData* data) = 0;
};

} // namespace QZ::VANE::COMP
