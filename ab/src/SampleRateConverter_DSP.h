// Multichannel sample-rate converter between two fixed rates, block by
// block, keeping its filter state between blocks. Output-driven: a call
// produces exactly the frames the output block asks for and advances through
// the input by the rate ratio; the caller supplies the input those outputs
// need (getOutputFramesFor gives how many outputs an input count supports).
//
// Modes: bypass (equal rates); integer-ratio up and down sampling with a
// 16-tap-per-phase Kaiser-windowed sinc, where the factor 2 both ways has
// paths of its own over the symmetric half-sample row; and a generic mode
// for any other ratio whose taps are samples of a piecewise polynomial
// interpolation kernel, evaluated per output sample at its exact fractional
// position.
//
// It lives in the host abstraction (namespace QZ::DSP kept) because the
// interface converts between the host's rate and the instrument's, and the
// DSP library builds on the abstraction's audio blocks.
#pragma once

#include <cstdint>

namespace QZ::AB {
class ConstAudioBlock;
class AudioBlock;
class AudioBlockArray;
} // namespace QZ::AB

namespace QZ::DSP {

class SampleRateConverter {
public:
    enum eQuality { eQualityLow = 0, eQualityMedium = 1, eQualityHigh = 2 };
    enum eMode { eModeNone = 0, eModeGeneric = 1, eModeBypass = 2, eModeIntUp = 3, eModeIntDown = 4,
                 eModeDouble = 5, eModeHalf = 6 };

    // Interpolation kernel of the generic mode: N points, zero outside
    // |x| < N/2; row r is a polynomial of degree M in |x| on r <= |x| < r + 1.
    class InterpolCoefficients {
    public:
        explicit InterpolCoefficients(eQuality quality);
        unsigned getPoints() const { return m_uPoints; }
        int getDegree() const { return m_iDegree; }
        unsigned getRowCount() const { return m_uRows; }
        float getRowCoefficient(unsigned row, unsigned power) const { return m_afRows[row][power]; }
        // Kernel value K(x) (for tests and diagnostics).
        double evaluate(double x) const;
        static unsigned bino(unsigned n, unsigned k);
        // Coefficient of h^power of the row's polynomial after the shift of
        // variable |x| = a + b h.
        float getPolyCoefficient(unsigned row, unsigned power, float a, float b) const;

    private:
        void initArray();
        unsigned m_uPoints = 0;
        int m_iDegree = 0;
        float m_afRows[4][6] = {};
        unsigned m_uRows = 0;
        eQuality m_eQuality;
    };

    static constexpr unsigned kZeroBufferFrames = 8192;
    // Largest ratio either way: far beyond any pair of audio rates (file
    // rates against host rates stay below 50), small enough that the filter
    // tables stay a few megabytes.
    static constexpr float kMaxRatio = 1024.0f;

    SampleRateConverter();
    ~SampleRateConverter();
    SampleRateConverter(const SampleRateConverter&) = delete;
    SampleRateConverter& operator=(const SampleRateConverter&) = delete;

    void init(float inputRate, float outputRate, unsigned channels, eQuality quality);
    void deInit();

    void convert(const QZ::AB::ConstAudioBlock& in, QZ::AB::AudioBlock& out);
    void convert(const QZ::AB::AudioBlockArray& in, QZ::AB::AudioBlockArray& out);
    // Converts the last block of a stream, the input padded with zeros as far
    // as the outputs need, then returns to the initial state.
    void convertTail(const QZ::AB::ConstAudioBlock& in, QZ::AB::AudioBlock& out);
    void convertTail(const QZ::AB::AudioBlockArray& in, QZ::AB::AudioBlockArray& out);

    void resetChannel(unsigned channel);
    void resetAllChannels();
    // Stores the counts that updateStatus advances by.
    void setFrameCounts(unsigned inputFrames, unsigned outputFrames)
    {
        m_uInFrames = inputFrames;
        m_uOutFrames = outputFrames;
    }
    // Advances the position bookkeeping for the stored input and output
    // counts without processing.
    void updateStatus();

    // Output frames that n input frames support from the current state.
    unsigned getOutputFramesFor(unsigned inputFrames) const;
    // Input frames that n outputs need from the current state.
    unsigned getInputFramesNeeded(unsigned outputFrames) const;

    eMode getMode() const { return m_eMode; }
    unsigned getNumChannels() const { return m_uChannels; }
    float getInputRate() const { return m_fInputRate; }
    float getOutputRate() const { return m_fOutputRate; }
    float getRatio() const { return m_fRatio; }
    float getLatencyMs() const { return m_fLatencyMs; }
    unsigned getLatencySamples() const { return m_uLatencySamples; }
    int getIntegerStep() const { return m_iStep; }
    float getStepNumerator() const { return m_fNumerator; }
    float getStepDenominator() const { return m_fDenominator; }
    float getFractionalPosition() const { return m_fFracPos; }
    int getPendingInput() const { return m_iPending; }
    unsigned getTapCount() const { return m_uTaps; }
    unsigned getIntegerFactor() const { return m_uFactor; }

    static float kaisersinc(float x, unsigned length, float beta);

private:
    void init_generic(eQuality quality);
    void init_intrat();
    void deInit_generic();
    void deInit_intrat();
    void allocateStates(unsigned window);
    void process_generic();
    void process_intratUP();
    void process_intratDOWN();
    void process_intratDOUBLE();
    void process_intratHALF();
    void runProcessing();
    bool processActiveChannels(unsigned inFrames, unsigned outFrames);
    struct tFeed;
    template <class CoefFn> void processLoop(CoefFn coefficientsFor, bool strictWrap);
    template <class OutputFn, class SteadyFn> void processFactorTwo(OutputFn output, SteadyFn steady);
    void shiftIn(unsigned count, unsigned inputPos, bool zeros);
    void bypassBlock(const QZ::AB::ConstAudioBlock& in, QZ::AB::AudioBlock& out);
    void addChannel(const QZ::AB::ConstAudioBlock& in, unsigned j, QZ::AB::AudioBlock& out, unsigned stateIndex,
                    unsigned inFrames, unsigned outFrames);
    void carryMaps(const QZ::AB::ConstAudioBlock& in, QZ::AB::AudioBlock& out) const;

    eMode m_eMode = eModeNone;
    unsigned m_uChannels = 0;
    float m_fInputRate = 0.0f;
    float m_fOutputRate = 0.0f;
    float m_fRatio = 1.0f;
    int m_iStep = 0;
    float m_fNumerator = 0.0f;
    float m_fDenominator = 1.0f;
    float m_fLatencyMs = 0.0f;
    unsigned m_uLatencySamples = 0;
    unsigned m_uActive = 0;
    unsigned m_uInFrames = 0;
    unsigned m_uOutFrames = 0;
    const float** m_ppIn = nullptr;   // per active channel
    float** m_ppOut = nullptr;        // per active channel
    float** m_ppState = nullptr;      // per active channel
    // Tables on 32-byte boundaries (gp AlignedBlock).
    float* m_pWork = nullptr;         // phase rows (integer) / current taps (generic)
    float* m_pStates = nullptr;       // all channel rings, 2 x window floats each
    unsigned m_uStateLength = 0;      // window in groups of four floats
    unsigned m_uRingPos = 0;
    int m_iPending = 1;
    float m_fFracPos = 0.0f;
    unsigned m_uTaps = 0;
    unsigned m_uDegree = 0;
    float m_fRecipDenominator = 1.0f;
    float* m_pCoefs = nullptr;        // generic polynomial table
    float m_fGain = 1.0f;
    unsigned m_uFactor = 1;
    bool m_bPadZeros = false;
    // The factor-2 modes' row is symmetric: its first eight distinct taps.
    alignas(16) float m_afSymmetricTaps[8] = {};
};

} // namespace QZ::DSP
