// The plug-in interface object of one instance as the application creates
// it: the host interface with the product's two inputs and two outputs. The
// editor joins it when the toolkit exists.
#pragma once

#include "rtas/Synth_RTAS.h"
#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"

#include <string>

namespace QZ::VANE::APP {

class KorvanePlugIn : public QZ::RTAS::Synth {
public:
    KorvanePlugIn() : Synth(2, 2) {}
    ~KorvanePlugIn() override { deInit(); }

    // A slot without a parameter in the rack shows "unused".
    bool isControlConnected(int32_t index) override
    {
        auto* audio = dynamic_cast<AUDIO::KorvaneAudioClassBase*>(getInstrument());
        if (audio == nullptr || index < 0)
            return false;
        std::string text;
        audio->getParameterDisplay(uint32_t(index), 0, text);
        return text != "unused";
    }
};

} // namespace QZ::VANE::APP
