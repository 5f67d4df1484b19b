// The product's audio class: the application creates one per plug-in
// instance together with the host interface.
#pragma once

#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"

namespace QZ::VANE::AUDIO {

class KorvaneAudioClassKV : public KorvaneAudioClassBase {
public:
    using KorvaneAudioClassBase::KorvaneAudioClassBase;
};

} // namespace QZ::VANE::AUDIO
