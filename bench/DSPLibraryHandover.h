// The plug-in's start-up starts the DSP library itself and stops it at
// shutdown; benchmarks that ran earlier in this process may have started it
// already (a second start is an assertion). It is handed to the start-up
// stopped and given back started.
#pragma once

#include "dsp/src/Init_DSP.h"

namespace korvane_bench {

class DSPLibraryHandover {
public:
    DSPLibraryHandover()
        : m_bWasStarted(QZ::DSP::Lib::isInitialized())
    {
        if (m_bWasStarted)
            QZ::DSP::Lib::deInit();
    }
    ~DSPLibraryHandover()
    {
        if (m_bWasStarted && !QZ::DSP::Lib::isInitialized())
            QZ::DSP::Lib::init(QZ::DSP::Lib::getCompiledVersion(), QZ::DSP::Lib::getCompiledFlavour());
    }
    DSPLibraryHandover(const DSPLibraryHandover&) = delete;
    DSPLibraryHandover& operator=(const DSPLibraryHandover&) = delete;

private:
    bool m_bWasStarted;
};

} // namespace korvane_bench
