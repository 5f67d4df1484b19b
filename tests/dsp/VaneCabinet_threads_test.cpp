// The cabinet kernel's hand-over: setters on one thread while the audio
// thread ticks and processes. Nothing tears, the output stays finite, and
// the end state follows the last values set, whatever came before.
#include "dsp/src/DelayMemory_DSP.h"
#include "dsp/src/VaneCabinet_DSP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace VaneCabinet_threads_test {

using QZ::DSP::VaneCabinet;

namespace {

// Frames per control period. It sizes the stack buffers in period() and is also the kernel's
// m_iControlPeriod, so each processBuffer call covers one tick.
constexpr int kPeriod = 128;

// A kernel together with the memory it works in. The memory is declared first, so it is destroyed
// after the kernel that holds a pointer into it.
struct ThreadedCabinet {
    QZ::DSP::DelayMemory memory;
    std::unique_ptr<VaneCabinet> kernel{new VaneCabinet};

    ThreadedCabinet()
    {
        kernel->init();
        kernel->setStorage(memory.reserve(VaneCabinet::kStorageFloats));
        // The rate and the control period are in place before updateRateDependantValues runs, and
        // resume comes last.
        kernel->m_fSampleRate = 44100.0f;
        kernel->m_iControlPeriod = kPeriod;
        kernel->updateRateDependantValues();
        kernel->resume();
    }

    // One control period of a fixed tone; returns the last left sample.
    float period(int n, std::vector<float>* keep = nullptr)
    {
        float inL[kPeriod], inR[kPeriod], outL[kPeriod], outR[kPeriod];
        for (int i = 0; i < kPeriod; ++i) {
            // The phase counts on from n, so consecutive n give an unbroken tone, and two kernels
            // given the same n get identical input.
            inL[i] = 0.4f * static_cast<float>(std::sin(0.05 * (n * kPeriod + i)));
            inR[i] = 0.2f;
        }
        const float* in[2] = {inL, inR};
        float* out[2] = {outL, outR};
        kernel->onControlRate();
        kernel->processBuffer(in, out, kPeriod);
        if (keep != nullptr)
            keep->insert(keep->end(), outL, outL + kPeriod);
        return outL[kPeriod - 1];
    }

    // The final values every run ends with.
    void finalSettings()
    {
        kernel->setParamMasterVolume(0.8f);
        // Slots 2 and 5 are on and get a value for every per-slot setter the stress loop uses. The
        // other six are only switched off, so their leftover random values must not reach the
        // output.
        for (int slot = 0; slot < 8; ++slot)
            kernel->setParamCabOn(slot, slot == 2 || slot == 5);
        for (int slot : {2, 5}) {
            kernel->setParamCabType(slot, slot == 2 ? 11 : 4);
            kernel->setParamMicType(slot, 1);
            kernel->setParamMicPos(slot, 2);
            kernel->setParamSize(slot, 0.5f);
            kernel->setParamVolume(slot, 0.6f);
            kernel->setParamPan(slot, slot == 2 ? 0.2f : 0.9f);
            kernel->setParamPhase(slot, false);
            kernel->setParamBass(slot, 0.7f);
            kernel->setParamTreble(slot, 0.4f);
            kernel->setParamRoom(slot, 0.0f);
            kernel->setParamDistance(slot, slot == 2 ? 0.3f : 0.6f);
        }
    }
};

} // namespace

TEST(CabinetKernelThreads, SettersWhileTheAudioThreadRunsEndWhereTheLastValuesSay)
{
    ThreadedCabinet stressed;
    std::atomic<bool> running{true};
    std::atomic<bool> finite{true};
    // The thread captures locals by reference, so it has to be joined before they go out of scope.
    // A value that is not finite clears the flag for good.
    std::thread audio([&] {
        for (int n = 0; running.load(); ++n) {
            if (!std::isfinite(stressed.period(n)))
                finite.store(false);
        }
    });
    // The fixed seed repeats the same setter calls on each run; only their interleaving with the
    // audio thread varies.
    std::mt19937 random(11);
    // Both bounds are inclusive: 0 to 12 gives thirteen choices, and 12 falls to the default
    // branch, the master volume.
    std::uniform_int_distribution<int> pick(0, 12), slotOf(0, 7), typeOf(0, 25), small(0, 4);
    std::uniform_real_distribution<float> x(0.0f, 1.0f);
    for (int i = 0; i < 4000; ++i) {
        VaneCabinet& k = *stressed.kernel;
        const int slot = slotOf(random);
        switch (pick(random)) {
        case 0: k.setParamCabOn(slot, x(random) < 0.6f); break;
        case 1: k.setParamCabType(slot, typeOf(random)); break;
        case 2: k.setParamMicType(slot, small(random)); break;
        case 3: k.setParamMicPos(slot, small(random)); break;
        case 4: k.setParamSize(slot, x(random)); break;
        case 5: k.setParamDistance(slot, x(random)); break;
        case 6: k.setParamRoom(slot, x(random)); break;
        case 7: k.setParamPan(slot, x(random)); break;
        case 8: k.setParamPhase(slot, x(random) < 0.5f); break;
        case 9: k.setParamVolume(slot, x(random)); break;
        case 10: k.setParamBass(slot, x(random)); break;
        case 11: k.setParamTreble(slot, x(random)); break;
        default: k.setParamMasterVolume(x(random)); break;
        }
        if (i % 64 == 0)
            std::this_thread::yield();
    }
    // The final values are still set while the audio thread runs. After the join this thread alone
    // drives the kernel.
    stressed.finalSettings();
    running.store(false);
    audio.join();
    EXPECT_TRUE(finite.load());

    // Settled, it plays what a kernel given only the final values plays.
    ThreadedCabinet fresh;
    fresh.finalSettings();
    std::vector<float> a, b;
    // Both kernels get the same input from n = 0. The first 190 periods, 24320 frames or about
    // 0.55 s, let ramps and old tails die out; the last ten, 1280 samples, are compared.
    for (int n = 0; n < 200; ++n) {
        stressed.period(n, n >= 190 ? &a : nullptr);
        fresh.period(n, n >= 190 ? &b : nullptr);
    }
    EXPECT_EQ(stressed.kernel->getActiveCount(), 2);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], 1e-4f) << i;
}

}  // namespace VaneCabinet_threads_test
