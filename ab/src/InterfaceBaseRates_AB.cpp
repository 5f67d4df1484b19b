// Choice of the internal sample rate: the host's when the instrument accepts
// it, otherwise a simple ratio to a rate it accepts, otherwise the other of
// 44100 and 48000; conversion can also be forced at a given ratio.
#include "ab/src/InterfaceBase_AB.h"

#include "ab/src/Instrument_AB.h"
#include "ab/src/Transport_AB.h"

namespace QZ::AB {

namespace {

// Ratios tried in order: r x afak1 / afak2 for the six pairs, then
// r x afak2 / afak1 for the last five.
constexpr uint32_t afak1[6] = {1, 1, 2, 3, 1, 1};
constexpr uint32_t afak2[6] = {1, 2, 3, 4, 3, 4};

} // namespace

uint32_t InterfaceBase::findSampleRateFactor(uint32_t hostRate, uint32_t& numerator, uint32_t& denominator)
{
    if (m_pInstrument == nullptr || hostRate == 0)
        return 0;
    auto tryRate = [&](uint32_t num, uint32_t den) -> uint32_t {
        uint64_t rate = uint64_t(hostRate) * num / den;
        // Candidates that vanish or do not fit the rate's width are skipped.
        if (rate == 0 || rate > 0xFFFFFFFFu || !m_pInstrument->doesSupportSampleRate(uint32_t(rate)))
            return 0;
        numerator = num;
        denominator = den;
        return uint32_t(rate);
    };
    for (int i = 0; i < 6; ++i)
        if (uint32_t r = tryRate(afak1[i], afak2[i]))
            return r;
    for (int i = 1; i < 6; ++i)
        if (uint32_t r = tryRate(afak2[i], afak1[i]))
            return r;
    return 0;
}

bool InterfaceBase::doesSupportSampleRate(uint32_t rate)
{
    uint32_t n = 1, d = 1;
    if (findSampleRateFactor(rate, n, d) != 0)
        return true;
    if (rate == 48000)
        return findSampleRateFactor(44100, n, d) != 0;
    if (rate == 44100)
        return findSampleRateFactor(48000, n, d) != 0;
    return false;
}

void InterfaceBase::notifySampleRateChange(uint32_t hostRate)
{
    m_bProcessingEnabled.store(false, std::memory_order_release);
    BusyLock lock(*this);
    notifySampleRateChangeLocked(hostRate);
}

void InterfaceBase::notifySampleRateChangeLocked(uint32_t hostRate)
{
    m_uHostRate = hostRate;
    m_fLoadScale = loadScaleFor(hostRate);

    uint32_t internal = 0;
    if (hostRate == 0) {
        internal = 0; // no rate: stays disabled
    } else if (m_pInstrument == nullptr || m_pInstrument->doesSupportSampleRate(hostRate)) {
        if (m_bForced && m_uForcedHostFactor != m_uForcedInternalFactor)
            internal = uint32_t(uint64_t(hostRate) * m_uForcedInternalFactor / m_uForcedHostFactor);
        else
            internal = hostRate;
    } else {
        uint32_t n = 1, d = 1;
        internal = findSampleRateFactor(hostRate, n, d);
        // Fallback between 44100 and 48000, through a rate that the
        // instrument itself accepts for the fallback rate.
        if (internal == 0)
            internal = findSampleRateFactor(44100, n, d);
        if (internal == 0)
            internal = findSampleRateFactor(48000, n, d);
    }
    m_bRateValid = internal != 0;
    if (internal == 0)
        return; // processing stays disabled, nothing is notified

    m_uInternalRate = internal;
    m_bConversion = internal != hostRate;
    if (m_bConversion) {
        m_uInputConverterChannels = std::max(m_uNumInputs, m_ownInputs.getTotalChannels());
        m_uOutputConverterChannels = std::max(m_uNumOutputs, m_ownOutputs.getTotalChannels());
        m_inputConverter.init(float(hostRate), float(internal), m_uInputConverterChannels,
                              QZ::DSP::SampleRateConverter::eQualityHigh);
        m_outputConverter.init(float(internal), float(hostRate), m_uOutputConverterChannels,
                               QZ::DSP::SampleRateConverter::eQualityHigh);
    }
    setupAudioBlocks();
    if (m_bConversion)
        m_dEventPositionRatio = double(internal) / double(hostRate);
    if (m_pClock != nullptr)
        m_pClock->onSampleRateChanged();
    if (m_pInstrument != nullptr)
        m_pInstrument->onSampleRateChanged(internal);
    m_bProcessingEnabled.store(true, std::memory_order_release);
}

void InterfaceBase::doForceSRC(uint32_t hostFactor, uint32_t internalFactor)
{
    if (hostFactor == m_uForcedHostFactor && internalFactor == m_uForcedInternalFactor)
        return;
    // A zero factor names no rate.
    if (hostFactor == 0 || internalFactor == 0)
        return;
    bool wasEnabled = m_bProcessingEnabled.exchange(false, std::memory_order_acq_rel);
    BusyLock lock(*this);
    m_bForced = true;
    if (hostFactor != internalFactor) {
        m_uForcedHostFactor = hostFactor;
        m_uForcedInternalFactor = internalFactor;
    } else {
        m_uForcedHostFactor = 1;
        m_uForcedInternalFactor = 1;
    }
    if (isInitialised())
        notifySampleRateChangeLocked(m_uHostRate);
    else
        m_bProcessingEnabled.store(wasEnabled, std::memory_order_release); // init applies the factors
}

bool InterfaceBase::getForceSRC(uint32_t& hostFactor, uint32_t& internalFactor) const
{
    hostFactor = m_uForcedHostFactor;
    internalFactor = m_uForcedInternalFactor;
    return m_bForced;
}

} // namespace QZ::AB
