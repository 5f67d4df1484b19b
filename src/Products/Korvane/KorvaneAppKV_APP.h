// The product's application object: one per process, created by the
// application module after the libraries. It creates one plug-in interface
// and audio class per inserted instance.
#pragma once

#include "rtas/App_RTAS.h"
#include "src/Products/Korvane/KorvaneAppBase_APP.h"
#include "src/Products/Korvane/KorvaneAudioClassKV_AUDIO.h"
#include "src/Products/Korvane/KorvanePlugIn_APP.h"

namespace QZ::VANE::APP {

class KorvaneAppKV : public QZ::RTAS::App<AUDIO::KorvaneAudioClassKV, KorvanePlugIn, 1u, 1u>, public KorvaneAppBase {
public:
    static constexpr const char* kTitle = "Korvane2 - Quazar";

    bool init() override;
    void deInit(bool initSucceeded) override;
    bool onEvent(uint32_t event, UIA::EventData* data) override;
    UIA::Application* getAppPtr() override { return this; }
};

} // namespace QZ::VANE::APP
