/*
 * Two small kernels exercise the effect base class: its life cycle, aligned allocation, rate
 * update and audio dispatch. The owner writes sample rate and control period straight into the
 * fields and then calls updateRateDependantValues, which is when a kernel derives its own values.
 * Audio and control ticks reach a kernel either through the virtual... calls or through function
 * pointers fetched once and called with the effect. A kernel that supplies no such functions must
 * still be harmless to call.
 */
#include "dsp/src/EffectBase_DSP.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace EffectBase_test {

using namespace QZ::DSP;

namespace {

// A gain kernel written the way real kernels are: static functions supplied
// by EffectKernel, state in plain fields.
class GainKernel : public EffectKernel<GainKernel> {
public:
    // Own state is reset first; the base call comes last because its result is the return value
    // and it marks the kernel initialised.
    bool init() override
    {
        m_fGain = 1.0f;
        m_iControlCalls = 0;
        return EffectBase::init();
    }
    // The product proves that both fields were read; 48000 x 128 = 6144000 is exact in a float, so
    // the test can compare for equality.
    void updateRateDependantValues() override { m_fRateSeen = m_fSampleRate * static_cast<float>(m_iControlPeriod); }

    // Not virtual: EffectKernel receives this class as its template argument and finds the method
    // by name and signature.
    void processBuffer(const float* const* in, float** out, int frames)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
                out[c][i] = in[c][i] * m_fGain;
    }
    void onControlRate() { ++m_iControlCalls; }

    float m_fGain = 0.0f;
    float m_fRateSeen = 0.0f;
    int m_iControlCalls = 0;
};

// The least kernel: only the pure operation.
class BareKernel : public EffectBase {
public:
    void updateRateDependantValues() override {}
};

} // namespace

TEST(EffectBase, NewKernelIsSuspendedAndNotInitialised)
{
    GainKernel* k = new GainKernel;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(k) % 32, 0u);
    EXPECT_TRUE(k->isSuspended());
    EXPECT_FALSE(k->isInitialized());
    EXPECT_EQ(k->m_fSampleRate, 0.0f);
    EXPECT_EQ(k->m_iControlPeriod, 0);

    EXPECT_TRUE(k->init());
    EXPECT_TRUE(k->isInitialized());
    EXPECT_TRUE(k->isSuspended());
    // Suspended and initialised are independent states: init leaves the kernel suspended, and
    // resume and suspend do not touch the initialised flag.
    k->resume();
    EXPECT_FALSE(k->isSuspended());
    EXPECT_TRUE(k->isInitialized());
    k->suspend();
    EXPECT_TRUE(k->isSuspended());
    EXPECT_TRUE(k->isInitialized());
    k->deInit();
    EXPECT_FALSE(k->isInitialized());
    delete k; // through SIMDAligned::cleanUp; ASan reports a mismatch otherwise
}

TEST(EffectBase, DeletingThroughTheBaseFreesTheAlignedBlock)
{
    EffectBase* k = new GainKernel;
    // There is no expectation here. A wrong destructor or deallocation shows up only as a crash or
    // a sanitizer report.
    delete k;
}

TEST(EffectBase, OwnerWritesRatesThenUpdates)
{
    GainKernel k;
    k.m_fSampleRate = 48000.0f;
    k.m_iControlPeriod = 128;
    k.updateRateDependantValues();
    EXPECT_EQ(k.m_fRateSeen, 48000.0f * 128.0f);
}

TEST(EffectBase, ProcessingThroughFunctionPointers)
{
    GainKernel k;
    k.init();
    k.m_fGain = 0.5f;
    float l[4] = {1, 2, 3, 4}, r[4] = {-1, -2, -3, -4};
    float ol[4] = {}, orr[4] = {};
    float* in[2] = {l, r};
    float* out[2] = {ol, orr};

    // 17 and 23 differ from the frame count of 4, so arguments passed on in the wrong order would
    // show. The last sample gives 4 x 0.5 = 2.
    k.virtualProcessBuffer(in, out, 17, 23, 4);
    EXPECT_EQ(ol[3], 2.0f);
    EXPECT_EQ(orr[0], -0.5f);

    // Fetched once, called directly with the effect.
    EffectBase* e = &k;
    const ProcessBufferFunction process = e->getStaticProcessBufferFunction();
    const ControlRateFunction control = e->getStaticControlRateFunction();
    ASSERT_NE(process, nullptr);
    ASSERT_NE(control, nullptr);
    // The gain changes after the pointers were fetched; they must read the state from the effect
    // passed in, giving 2 x 2 = 4.
    k.m_fGain = 2.0f;
    process(e, in, out, 0, 0, 2);
    EXPECT_EQ(ol[1], 4.0f);
    // Still 3 x 0.5 from the first pass.
    EXPECT_EQ(ol[2], 1.5f); // frames beyond the count untouched
    control(e);
    e->virtualOnControlRate();
    EXPECT_EQ(k.m_iControlCalls, 2);
}

TEST(EffectBase, BaseDefaults)
{
    BareKernel k;
    EXPECT_EQ(k.getTimeInfoAspects(), 0u);
    EXPECT_EQ(k.getStaticProcessBufferFunction(), nullptr);
    EXPECT_EQ(k.getStaticControlRateFunction(), nullptr);
    EXPECT_EQ(k.getNumParams(), 0u);
    EXPECT_EQ(k.getParam(3), 0.0f);
    EXPECT_EQ(k.getInOutBehaviour(), 0);
    // The default text getters leave the string as it was, so a caller must clear it beforehand.
    std::string text = "keep";
    k.getParamLabel(0, text);
    k.getParamUnit(0, text);
    k.getParamAsString(0, text);
    EXPECT_EQ(text, "keep");
    // The default notifications only have to be callable, the last one even with a null pointer.
    k.onBPMChanged(90.0);
    k.onPositionChanged(1.0, true);
    k.onTimeInfoChanged(nullptr);
}

TEST(EffectBase, DispatchWithoutFunctionsDoesNothingAndTheCheckTellsBeforehand)
{
    GainKernel gain;
    EXPECT_TRUE(gain.hasStaticFunctions());
    BareKernel bare;
    EXPECT_FALSE(bare.hasStaticFunctions());
    // On the audio thread the calls return and leave the outputs alone
    // rather than end the host's process.
    float l[4] = {1, 2, 3, 4}, r[4] = {5, 6, 7, 8};
    // The nines differ from silence and from the inputs, so either clearing or copying would be
    // noticed.
    float ol[4] = {9, 9, 9, 9}, orr[4] = {9, 9, 9, 9};
    float* in[2] = {l, r};
    float* out[2] = {ol, orr};
    bare.virtualProcessBuffer(in, out, 0, 0, 4);
    bare.virtualOnControlRate();
    EXPECT_EQ(ol[0], 9.0f);
    EXPECT_EQ(orr[3], 9.0f);
}

}  // namespace EffectBase_test
