// Starts the DSP library as the application module's start-up does (the
// library, then the expansion of the waveshaping tables), once per test
// process. Kernel tests call it before they create a kernel.
#pragma once

#include "dsp/src/Init_DSP.h"
#include "dsp/src/WaveshapingTables_DSP.h"

namespace korvane_test {

inline void startDSPOnce()
{
    static const bool started = [] {
        if (!QZ::DSP::Lib::isInitialized())
            QZ::DSP::Lib::init(QZ::DSP::Lib::getCompiledVersion(), QZ::DSP::Lib::getCompiledFlavour());
        QZ::DSP::WaveshapingTables::init();
        return true;
    }();
    (void)started;
}

} // namespace korvane_test
