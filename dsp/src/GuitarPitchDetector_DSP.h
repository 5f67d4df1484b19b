// Finds the fundamental of a monophonic guitar or bass signal one sample at a
// time (the tuner's measurement).
//
// The signal graph: high-pass 8 Hz, high shelf 1 kHz -18 dB, low-pass 4 kHz,
// a gain of 10^6 and a peak-normalising envelope; eight threshold-crossing
// period meters at +-0.2 .. +-0.8; a vote (six of eight meter windows must
// hold the newest estimate); a confirmation over the seven last accepted
// estimates; a smoother (half-life 0.1 s) and an input-level gate (-40 dB).
//
// All state is one flat record of 32-bit values without pointers, so copying
// its bytes copies the detector: the tuner's audio data embeds it and is
// stored and restored as plain bytes. No allocation, no locks, no virtuals.
#pragma once

#include <cstdint>
#include <type_traits>

namespace QZ::DSP {

class GuitarPitchDetector {
public:
    struct FDetector {
        // One period meter (a threshold-crossing interval timer). Its level
        // difference of the previous sample and its time since the last
        // crossing are kept beside the meters (aPrevDiff, aElapsed), so that
        // every sample tests and advances all eight at once.
        struct tMeter {
            float fP1;         // the previous interval
            float fP2;         // the interval before it
            float fFloor;      // two samples
            float fFloorP2;    // the floor's replacement values
            float fFloorT;
            float fTolerance;  // ratio two intervals may differ by
            float fFloorP1;
        };
        struct tWindow {
            float fUpper;
            float fLower;
        };
        static constexpr int kMeters = 8;
        static constexpr int kHistory = 7;

        float fSampleRate;
        float fInput;          // written by the caller before processAudio
        float fThresholdDB;
        float fThresholdEvent; // non-zero: the next endInit converts the threshold
        float fOutFrequency;   // Hz, 10..10000; kept while the gate is closed
        float fOutGate;        // 1 above the threshold, else 0
        float fLevel;          // peak follower of the unfiltered input
        float fLevelRelease;
        float fThresholdLinear;
        float fSmoothedPitch;
        float fSmoothedCarry;  // what rounding took from the smoothed pitch's steps
        // The filter chain.
        float fLpY1, fLpA, fHpY1, fHpA, fHpB0, fHpX1, fHpB1;
        float fShB0, fShX1, fShB1, fShX2, fShB2, fShY1, fShA1, fShY2, fShA2;
        float fLpB, fLpX1;
        float fNormEnv;        // peak follower of the filtered signal
        float fNormRelease;
        tMeter aMeters[kMeters];    // falling +0.8 .. +0.2, rising -0.2 .. -0.8
        float aPrevDiff[kMeters];   // per meter: level difference of the previous sample
        float aElapsed[kMeters];    // per meter: T, seconds since the last crossing
        int32_t iReported;
        float fNewest;
        tWindow aMeterWindows[kMeters]; // in processing order
        float aHistory[kHistory];       // newest first
        int32_t iAccepted;
        float fCandidate;
        tWindow aHistoryWindows[kHistory + 1];
        float fConfirmed;
        float fPitchRelease;
        float aTimeIncrements[kMeters];
        // Latches of the priming pass.
        float aPrimeMeterFreqs[kMeters];
        float fPrimeEntered;
        float aPrimeHistory[kHistory];

        void endInit();
        void processAudio();
        // a[i] + b[i] for each frame until the first sum that is not finite;
        // returns the number of frames measured. The state stays in a local
        // copy over the run, so the compiler keeps the filters in registers.
        int processSums(const float* a, const float* b, int frames);
        void processEventInThr();

    private:
        // The states that go round from one sample to the next, held as
        // locals over a run of samples so that they stay in registers (the
        // record's own fields are their storage between runs).
        struct tLoop {
            float hpX1, hpY1;
            float shX1, shX2, shY1, shY2;
            float lpX1, lpY1;
            float normEnv;
            float smoothedPitch, smoothedCarry;
            float level;
        };
        // The run of processSums; the baseline encoding and the AVX one of
        // the same operations (three operands, fewer register copies; no
        // fused multiply-add, so the same bits), the latter only where the
        // processor has it. Both are compiled without pairing the loop's
        // scalar states into vectors, which only shuffled them in and out.
        int runSums(const float* a, const float* b, int frames);
        int runSumsBaseline(const float* a, const float* b, int frames);
        [[gnu::target("avx")]] int runSumsAvx(const float* a, const float* b, int frames);
        tLoop loopState() const;
        void keepLoopState(const tLoop& s);
        // One pass of the graph; the priming pass converts the threshold
        // first and latches what it saw.
        void run(bool priming);
        void run(bool priming, tLoop& s);
        float filter(float x, tLoop& s) const;
        void measure(float s);
        void vote();
        void confirm();
    };

    GuitarPitchDetector();

    // Refuses a rate that is not a positive finite number (false, nothing
    // changes); otherwise clears everything and primes the graph anew, also
    // for the same rate.
    bool setSampleRate(double sampleRate);
    void reset();

    // One sample; a non-finite sample resets the detector and is not measured.
    void process(float input)
    {
        if (!(input - input == 0.0f)) { // NaN or infinite
            reset();
            return;
        }
        m_aDetector.fInput = input;
        m_aDetector.processAudio();
    }

    // process(a[i] + b[i]) for each of the frames, in one call.
    void processSums(const float* a, const float* b, int frames);

    float getFrequency() const { return m_aDetector.fOutFrequency; }
    float getGate() const { return m_aDetector.fOutGate; }
    float getSampleRate() const { return m_fSampleRate; }
    const FDetector& getDetector() const { return m_aDetector; }

    // The fast approximations the coefficients are made with.
    static float fastPow2(float x);
    static float fastLog2(float v);
    static float fastSqrt(float v) { return fastPow2(fastLog2(v) * 0.5f); }
    static float fastTan(float x);
    static float fastCos(float w);
    static float fastSin(float w);
    // Threshold in dB to linear, as the graph converts it.
    static float thresholdToLinear(float dB);
    // c(T): the release of a follower with half-life T seconds.
    static float releaseCoefficient(float halfLife, float sampleRate);
    // A filter corner held inside the rate's usable range.
    static float limitCorner(float corner, float sampleRate);

private:
    FDetector m_aDetector;
    float m_fSampleRate;
};

static_assert(std::is_trivially_copyable_v<GuitarPitchDetector::FDetector>);
static_assert(std::is_trivially_copyable_v<GuitarPitchDetector>);
static_assert(sizeof(GuitarPitchDetector::FDetector) % 4 == 0);

} // namespace QZ::DSP
