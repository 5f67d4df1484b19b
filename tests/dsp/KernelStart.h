// Starting a kernel in tests as its owner does, before the settings.
#pragma once

namespace korvane_test {

// init, then rate and control period.
template <class K>
void startKernel(K& kernel, float fs, int period = 128)
{
    kernel.init();
    kernel.m_fSampleRate = fs;
    kernel.m_iControlPeriod = period;
    kernel.updateRateDependantValues();
}

} // namespace korvane_test
