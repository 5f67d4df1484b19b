/*
 * Starts the DSP library and fills its tables, either outright or on demand behind one
 * process-wide lock.
 */
#include "src/Products/Korvane/DSPStartup_APP.h"

#include "dsp/src/Init_DSP.h"
#include "dsp/src/WaveshapingTables_DSP.h"

#include <mutex>

namespace QZ::VANE::APP {

bool DSPStartup::init()
{
    const bool started = QZ::DSP::Lib::init(QZ::DSP::Lib::getCompiledVersion(), QZ::DSP::Lib::getCompiledFlavour());
    QZ::DSP::WaveshapingTables::init();
    return started;
}

void DSPStartup::ensureStarted()
{
    static std::mutex s_aStartLock;
    const std::lock_guard<std::mutex> lock(s_aStartLock);
    // Tested under the lock, so a waiting thread sees a finished start.
    if (!QZ::DSP::Lib::isInitialized())
        init();
}

} // namespace QZ::VANE::APP
