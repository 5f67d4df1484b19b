// The plug-in interface object of one instance as the application creates
// it: the host interface with the product's two inputs and two outputs. The
// editor joins it when the toolkit exists.
#pragma once

#include "rtas/Synth_RTAS.h"

namespace QZ::VANE::APP {

class KorvanePlugIn : public QZ::RTAS::Synth {
public:
    KorvanePlugIn() : Synth(2, 2) {}
    ~KorvanePlugIn() override { deInit(); }
};

} // namespace QZ::VANE::APP
