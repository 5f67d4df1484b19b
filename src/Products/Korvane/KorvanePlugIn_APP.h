// The plug-in interface object of one instance as the application creates
// it: the host interface with the product's two inputs and two outputs and
// the product's editor.
#pragma once

#include "rtas/XGLSynth_RTAS.h"
#include "src/Products/Korvane/KorvaneEditor_APP.h"
#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"

namespace QZ::VANE::APP {

class KorvanePlugIn : public QZ::RTAS::XGLSynth<KorvaneEditor> {
public:
    KorvanePlugIn() : XGLSynth(2, 2) {}
    // The editor goes first: its forms reach the instance's database.
    ~KorvanePlugIn() override
    {
        setEditor(nullptr);
        deInit();
    }

    // Whether a parameter of the rack holds the slot (a slot without one
    // shows "unused").
    bool isControlConnected(int32_t index) override
    {
        auto* audio = dynamic_cast<AUDIO::KorvaneAudioClassBase*>(getInstrument());
        return audio != nullptr && index >= 0 && audio->isParameterConnected(uint32_t(index));
    }
};

} // namespace QZ::VANE::APP
