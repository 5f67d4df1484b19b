#include "ab/src/SampleRateConverter_DSP.h"

#include "ab/src/AudioBlockArray_AB.h"
#include "ab/src/AudioBlock_AB.h"
#include "gp/src/Common/AlignedBlock_GP.h"
#include "gp/src/Common/Rounding_GP.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace QZ::DSP {

namespace {

// Read in place of a non-silent channel that has no buffer.
alignas(16) const float kZeroBuffer[SampleRateConverter::kZeroBufferFrames] = {};

constexpr double kPi = 3.14159265358979;

// Kaiser window of the integer modes: 16 taps per phase, beta 8 (about 80 dB
// stop-band attenuation).
constexpr unsigned kSincLength = 16;
constexpr float kKaiserBeta = 8.0f;

// Modified Bessel function I0, polynomial approximations of Abramowitz and
// Stegun 9.8.1 (|x| < 3.75) and 9.8.2 (from 3.75 on).
double besselI0(double x)
{
    double ax = std::fabs(x);
    if (ax < 3.75) {
        double t = x / 3.75;
        t *= t;
        return 1.0 + t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 +
                                                                                       t * 0.0045813)))));
    }
    double t = 3.75 / ax;
    return (std::exp(ax) / std::sqrt(ax)) *
           (0.39894228 + t * (0.01328592 + t * (0.00225319 + t * (-0.00157565 + t * (0.00916281 +
            t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377))))))));
}

// A zeroed float table on a 32-byte boundary.
float* allocateTable(size_t count)
{
    auto* p = static_cast<float*>(QZ::GP::AlignedBlock::allocate(count * sizeof(float)));
    std::fill(p, p + count, 0.0f);
    return p;
}

void releaseTable(float*& table)
{
    QZ::GP::AlignedBlock::release(table);
    table = nullptr;
}

inline float horizontalSum(__m128 v)
{
    __m128 shuf = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1));
    __m128 sums = _mm_add_ps(v, shuf);
    shuf = _mm_movehl_ps(shuf, sums);
    sums = _mm_add_ss(sums, shuf);
    return _mm_cvtss_f32(sums);
}

inline __m128 reverseLanes(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
}

// Every other lane of two vectors: a0, a2, b0, b2.
inline __m128 evenLanes(const float* v)
{
    return _mm_shuffle_ps(_mm_loadu_ps(v), _mm_loadu_ps(v + 4), _MM_SHUFFLE(2, 0, 2, 0));
}

inline float dot(const float* window, const float* coefs, unsigned n)
{
    __m128 acc0 = _mm_setzero_ps();
    __m128 acc1 = _mm_setzero_ps();
    unsigned i = 0;
    for (; i + 8 <= n; i += 8) {
        acc0 = _mm_add_ps(acc0, _mm_mul_ps(_mm_loadu_ps(window + i), _mm_load_ps(coefs + i)));
        acc1 = _mm_add_ps(acc1, _mm_mul_ps(_mm_loadu_ps(window + i + 4), _mm_load_ps(coefs + i + 4)));
    }
    for (; i < n; i += 4)
        acc0 = _mm_add_ps(acc0, _mm_mul_ps(_mm_loadu_ps(window + i), _mm_load_ps(coefs + i)));
    return horizontalSum(_mm_add_ps(acc0, acc1));
}

// The interpolated output of the doubling mode over a 16-sample window
// (oldest first): its row is symmetric, so sample k and sample 15 - k share
// one of the eight taps.
inline float symmetricSum16(const float* window, const float* taps)
{
    const __m128 outer = _mm_add_ps(_mm_loadu_ps(window), reverseLanes(_mm_loadu_ps(window + 12)));
    const __m128 inner = _mm_add_ps(_mm_loadu_ps(window + 4), reverseLanes(_mm_loadu_ps(window + 8)));
    return horizontalSum(_mm_add_ps(_mm_mul_ps(_mm_load_ps(taps), outer), _mm_mul_ps(_mm_load_ps(taps + 4), inner)));
}

// The filtered part of the halving mode over a 32-sample window (oldest
// first): only the even samples carry taps (the odd ones but the centre lie
// at whole output periods, where the sinc is zero), and sample 2k shares
// its tap with sample 30 - 2k.
inline float symmetricSumEven32(const float* window, const float* taps)
{
    const __m128 outer = _mm_add_ps(evenLanes(window), reverseLanes(evenLanes(window + 24)));
    const __m128 inner = _mm_add_ps(evenLanes(window + 8), reverseLanes(evenLanes(window + 16)));
    return horizontalSum(_mm_add_ps(_mm_mul_ps(_mm_load_ps(taps), outer), _mm_mul_ps(_mm_load_ps(taps + 4), inner)));
}

// One channel's history: the window ends at the newest sample, and the ring
// is stored twice over so that every window is one contiguous run.
struct tRingCursor {
    float* state;
    unsigned length;
    unsigned newest;

    void push(float v)
    {
        newest = newest + 1 == length ? 0 : newest + 1;
        state[newest] = v;
        state[newest + length] = v;
    }
    const float* window() const { return state + newest + 1; }
    // Takes the length samples ending at last's end as the whole history.
    void refill(const float* last)
    {
        std::copy(last, last + length, state);
        std::copy(last, last + length, state + length);
        newest = length - 1;
    }
};

// Runs whole periods of a factor-2 mode over one channel's input. Outputs
// whose window reaches back before the call's input read the ring; the
// others read the input in place, which spares the ring's stores and the
// loads that would wait for them, and the ring takes the input's last
// window at the end. emit(window, out + k) writes one period's outputs.
template <unsigned kOutputs, unsigned kInputs, class EmitFn>
unsigned runFactorTwoPeriods(tRingCursor& ring, const float* in, unsigned& pos, unsigned frames, float* out,
                             unsigned k, unsigned outFrames, EmitFn emit)
{
    const unsigned W = ring.length;
    for (; k + kOutputs <= outFrames && pos + kInputs <= frames && pos < W; k += kOutputs) {
        emit(ring.window(), out + k);
        for (unsigned i = 0; i < kInputs; ++i)
            ring.push(in[pos++]);
    }
    if (pos < W)
        return k;
    const unsigned start = pos;
    for (; k + kOutputs <= outFrames && pos + kInputs <= frames; k += kOutputs, pos += kInputs)
        emit(in + pos - W, out + k);
    if (pos != start)
        ring.refill(in + pos - W);
    return k;
}

} // namespace

// ---------------------------------------------------------------------------
// Interpolation kernels

SampleRateConverter::InterpolCoefficients::InterpolCoefficients(eQuality quality) : m_eQuality(quality)
{
    initArray();
}

void SampleRateConverter::InterpolCoefficients::initArray()
{
    // Quality 0: Keys' four-point cubic convolution (a = -0.5); quality 1:
    // Keys' six-point cubic; quality 2 (and any other value): an eight-point
    // quintic kernel. All are 1 at 0 and 0 at the other integers.
    static const float q0[2][6] = {{1.0f, 0.0f, -2.5f, 1.5f}, {2.0f, -4.0f, 2.5f, -0.5f}};
    static const float q1[3][6] = {{1.0f, 0.0f, -7.0f / 3.0f, 4.0f / 3.0f},
                                   {5.0f / 2.0f, -59.0f / 12.0f, 3.0f, -7.0f / 12.0f},
                                   {-3.0f / 2.0f, 7.0f / 4.0f, -2.0f / 3.0f, 1.0f / 12.0f}};
    static const float q2[4][6] = {
        {1.0f, 0.0f, -1.873024f, -0.0835108f, 1.574846f, -0.6183112f},
        {0.45144168f, 3.104338f, -8.846037f, 7.734081f, -2.8158584f, 0.3720349f},
        {9.009386f, -21.727526f, 19.6527f, -8.481408f, 1.7671506f, -0.14338401f},
        {-5.9098186f, 10.349684f, -6.880883f, 2.204634f, -0.3435896f, 0.020964433f}};
    const float(*rows)[6];
    switch (m_eQuality) {
    case eQualityLow:
        m_uPoints = 4;
        m_iDegree = 3;
        rows = q0;
        break;
    case eQualityMedium:
        m_uPoints = 6;
        m_iDegree = 3;
        rows = q1;
        break;
    default:
        m_uPoints = 8;
        m_iDegree = 5;
        rows = q2;
        break;
    }
    m_uRows = m_uPoints / 2;
    for (unsigned r = 0; r < m_uRows; ++r)
        for (int p = 0; p <= m_iDegree; ++p)
            m_afRows[r][p] = rows[r][p];
}

double SampleRateConverter::InterpolCoefficients::evaluate(double x) const
{
    double ax = std::fabs(x);
    auto row = static_cast<unsigned>(ax);
    if (row >= m_uRows)
        return 0.0;
    double v = 0.0;
    for (int p = m_iDegree; p >= 0; --p)
        v = v * ax + m_afRows[row][p];
    return v;
}

unsigned SampleRateConverter::InterpolCoefficients::bino(unsigned n, unsigned k)
{
    if (k > n)
        return 0;
    unsigned r = 1;
    for (unsigned i = 1; i <= k; ++i)
        r = r * (n - k + i) / i;
    return r;
}

float SampleRateConverter::InterpolCoefficients::getPolyCoefficient(unsigned row, unsigned power, float a,
                                                                     float b) const
{
    if (row >= m_uRows)
        return 0.0f;
    double sum = 0.0;
    for (int p = int(power); p <= m_iDegree; ++p)
        sum += double(bino(unsigned(p), power)) * double(m_afRows[row][p]) * std::pow(double(a), p - int(power));
    return float(std::pow(double(b), int(power)) * sum);
}

// ---------------------------------------------------------------------------

float SampleRateConverter::kaisersinc(float x, unsigned length, float beta)
{
    double dx = x;
    if (dx == 0.0)
        return 1.0f;
    double w = 2.0 * dx / double(length);
    if (w * w >= 1.0)
        return 0.0f;
    double px = kPi * dx;
    return float(std::sin(px) / px * besselI0(double(beta) * std::sqrt(1.0 - w * w)) / besselI0(beta));
}

SampleRateConverter::SampleRateConverter() = default;

SampleRateConverter::~SampleRateConverter()
{
    deInit();
}

void SampleRateConverter::init(float inputRate, float outputRate, unsigned channels, eQuality quality)
{
    if (m_eMode != eModeNone)
        deInit();
    m_fInputRate = inputRate;
    m_fOutputRate = outputRate;
    m_uChannels = channels;
    // Rates that are not positive finite numbers, or whose ratio lies beyond
    // kMaxRatio either way (a corrupt file header, not a rate pair), leave the
    // converter uninitialised: convert then does nothing.
    if (!(inputRate > 0.0f) || !(outputRate > 0.0f) || !std::isfinite(inputRate) || !std::isfinite(outputRate))
        return;
    if (!(outputRate <= inputRate * kMaxRatio) || !(inputRate <= outputRate * kMaxRatio))
        return;
    m_fRatio = outputRate / inputRate;

    if (outputRate > inputRate) {
        m_iStep = 0;
        m_fNumerator = inputRate;
        m_fDenominator = outputRate;
    } else {
        float rest = inputRate;
        int count = 0;
        while (rest >= outputRate) {
            rest -= outputRate;
            ++count;
        }
        m_iStep = std::max(count, 1);
        m_fNumerator = rest;
        m_fDenominator = outputRate;
    }

    float inverse = inputRate / outputRate;
    if (m_fRatio == 1.0f) {
        m_eMode = eModeBypass;
        m_fLatencyMs = 0.0f;
        m_uLatencySamples = 0;
    } else if (m_fRatio == std::floor(m_fRatio)) {
        m_eMode = m_fRatio == 2.0f ? eModeDouble : eModeIntUp;
        m_fNumerator = 1.0f;
        m_fDenominator = m_fRatio;
        init_intrat();
    } else if (inverse == std::floor(inverse)) {
        m_eMode = m_fRatio == 0.5f ? eModeHalf : eModeIntDown;
        init_intrat();
    } else {
        m_eMode = eModeGeneric;
        init_generic(quality);
    }
    m_fRecipDenominator = 1.0f / m_fDenominator;

    if (m_eMode != eModeBypass) {
        m_ppIn = new const float*[channels ? channels : 1];
        m_ppOut = new float*[channels ? channels : 1];
        m_ppState = new float*[channels ? channels : 1];
    }
    m_fFracPos = 0.0f;
    m_iPending = 1;
}

void SampleRateConverter::allocateStates(unsigned window)
{
    m_uStateLength = window / 4;
    m_uRingPos = 0;
    size_t perChannel = size_t(window) * 2;
    m_pStates = allocateTable(perChannel * std::max(m_uChannels, 1u));
}

void SampleRateConverter::init_intrat()
{
    bool up = m_eMode == eModeIntUp || m_eMode == eModeDouble;
    m_uFactor = up ? unsigned(m_fRatio) : unsigned(m_fInputRate / m_fOutputRate);
    const unsigned L = m_uFactor;
    m_fGain = up ? 1.0f : m_fRatio;
    m_uTaps = kSincLength;
    if (up) {
        // One row of 16 taps per phase k / L; row 0 passes x[n - 8] through.
        // Taps are stored oldest sample first (reversed) to match the ring.
        const unsigned W = kSincLength;
        m_pWork = allocateTable(size_t(L) * W);
        for (unsigned k = 0; k < L; ++k) {
            float* row = m_pWork + size_t(k) * W;
            for (unsigned i = 0; i < W; ++i) {
                float tap;
                if (k == 0)
                    tap = i == 8 ? 1.0f : 0.0f;
                else
                    tap = kaisersinc(float(k) / float(L) + float(i) - 8.0f, kSincLength, kKaiserBeta);
                row[W - 1 - i] = tap;
            }
        }
        m_uLatencySamples = 8;
        allocateStates(W);
        if (m_eMode == eModeDouble)
            std::copy(m_pWork + W, m_pWork + W + 8, m_afSymmetricTaps); // row 1, first half
    } else {
        // One output per L inputs, centred 8 L inputs back: taps over
        // 0 < |q| < 8 L at kaisersinc(q / L), those at multiples of L zero.
        const unsigned W = kSincLength * L;
        m_pWork = allocateTable(W);
        for (unsigned i = 0; i < W; ++i) {
            int q = int(8 * L) - int(i);
            float tap = 0.0f;
            if (q == 0)
                tap = 1.0f;
            else if (std::abs(q) < int(8 * L) && q % int(L) != 0)
                tap = kaisersinc(float(q) / float(L), kSincLength, kKaiserBeta);
            m_pWork[W - 1 - i] = tap * m_fGain;
        }
        m_uLatencySamples = 8 * L;
        allocateStates(W);
        if (m_eMode == eModeHalf)
            for (unsigned k = 0; k < 8; ++k)
                m_afSymmetricTaps[k] = m_pWork[2 * k]; // the taps of the first half
    }
    m_fLatencyMs = float(m_uLatencySamples) / m_fInputRate * 1000.0f;
}

void SampleRateConverter::init_generic(eQuality quality)
{
    InterpolCoefficients kernel(quality);
    const unsigned N = kernel.getPoints();
    const int M = kernel.getDegree();
    m_uDegree = unsigned(M);
    double ratio = double(m_fOutputRate) / double(m_fInputRate);
    double r = 1.0;
    double g = 1.0;
    unsigned T = N;
    double halfWidth = N / 2.0;
    if (ratio <= 1.0) {
        r = g = ratio;
        T = unsigned(std::ceil(double(m_fInputRate) * N / double(m_fOutputRate)));
        halfWidth = N / (2.0 * ratio);
    }
    m_uTaps = T;
    m_uLatencySamples = unsigned(QZ::GP::roundHalfEven(float(halfWidth)));
    m_fLatencyMs = float(float(halfWidth) / m_fInputRate * 1000.0f);

    const unsigned W = (T + 3) / 4 * 4;
    const unsigned groups = W / 4;
    const unsigned perGroup = 4 * (1 + 2 * (M + 1));
    m_pCoefs = allocateTable(size_t(groups) * perGroup);
    m_pWork = allocateTable(W);
    // Padding taps never apply: breakpoint beyond the phase range, zero
    // polynomials.
    for (unsigned gi = 0; gi < groups; ++gi)
        for (unsigned lane = 0; lane < 4; ++lane)
            m_pCoefs[size_t(gi) * perGroup + lane] = 2.0f;

    // Fills one stretch's polynomial (highest power first) for |x| = a + s h
    // from the kernel row covering the stretch around xm.
    auto fillStretch = [&](float* dst, double x0, double xm) {
        double a = x0, s = r;
        double ax = xm;
        if (xm < 0.0) {
            a = -x0;
            s = -r;
            ax = -xm;
        }
        auto row = unsigned(ax);
        for (int k = 0; k <= M; ++k) {
            float c = row < kernel.getRowCount()
                          ? float(g * kernel.getPolyCoefficient(row, unsigned(k), float(a), float(s)))
                          : 0.0f;
            dst[4 * (M - k)] = c;
        }
    };

    for (unsigned i = 0; i < T; ++i) {
        unsigned j = W - 1 - i;  // oldest sample first in the ring window
        float* group = m_pCoefs + size_t(j / 4) * perGroup;
        unsigned lane = j % 4;
        double x0 = r * double(i) - N / 2.0;
        double x1 = x0 + r;
        double k = std::floor(x0) + 1.0;
        double breakpoint = 2.0;
        double endA = x1;
        if (k < x1) {
            breakpoint = (k - x0) / r;
            endA = k;
        }
        group[lane] = float(breakpoint);
        fillStretch(group + 4 + lane, x0, 0.5 * (x0 + endA));
        if (breakpoint < 1.0)
            fillStretch(group + 4 + 4 * (M + 1) + lane, x0, 0.5 * (k + x1));
    }
    allocateStates(W);
}

void SampleRateConverter::deInit_generic()
{
    releaseTable(m_pCoefs);
    m_uTaps = 0;
    m_uDegree = 0;
}

void SampleRateConverter::deInit_intrat()
{
    m_uFactor = 1;
    m_fGain = 1.0f;
}

void SampleRateConverter::deInit()
{
    if (m_eMode == eModeGeneric)
        deInit_generic();
    else
        deInit_intrat();
    releaseTable(m_pWork);
    releaseTable(m_pStates);
    m_uStateLength = 0;
    delete[] m_ppIn;
    delete[] m_ppOut;
    delete[] m_ppState;
    m_ppIn = nullptr;
    m_ppOut = nullptr;
    m_ppState = nullptr;
    m_eMode = eModeNone;
    m_uActive = 0;
}

// ---------------------------------------------------------------------------
// Processing

// The input side of one call: how far the position has moved through the
// call's input, and how many samples it has passed beyond the input's end
// (the next call's pending input; zeros while a tail is padded).
struct SampleRateConverter::tFeed {
    unsigned frames;   // input frames of the call
    bool padZeros;     // a tail: samples beyond the input are zeros
    unsigned pos = 0;  // input samples taken
    unsigned owed = 0; // samples passed beyond the input

    // Moves on by n samples and what is owed: take(from, count) shifts count
    // input samples from position from into the state, zeros(count) pads.
    template <class Take, class Zeros> void advance(unsigned n, Take&& take, Zeros&& zeros)
    {
        const unsigned want = n + owed;
        const unsigned available = std::min(want, frames - pos);
        if (available != 0)
            take(pos, available);
        pos += available;
        owed = want - available;
        if (owed != 0 && padZeros) {
            zeros(owed);
            owed = 0;
        }
    }
    int pending() const { return owed != 0 ? int(owed) : -int(frames - pos); }
};

void SampleRateConverter::shiftIn(unsigned count, unsigned inputPos, bool zeros)
{
    const unsigned W = m_uStateLength * 4;
    unsigned newest = m_uRingPos;
    for (unsigned a = 0; a < m_uActive; ++a) {
        tRingCursor ring{m_ppState[a], W, m_uRingPos};
        for (unsigned t = 0; t < count; ++t)
            ring.push(zeros ? 0.0f : m_ppIn[a][inputPos + t]);
        newest = ring.newest;
    }
    m_uRingPos = newest;
}

template <class CoefFn> void SampleRateConverter::processLoop(CoefFn coefficientsFor, bool strictWrap)
{
    const unsigned W = m_uStateLength * 4;
    const unsigned step = unsigned(m_iStep);
    tFeed feed{m_uInFrames, m_bPadZeros};
    auto take = [&](unsigned from, unsigned count) { shiftIn(count, from, false); };
    auto zeros = [&](unsigned count) { shiftIn(count, 0, true); };
    feed.advance(m_iPending > 0 ? unsigned(m_iPending) : 0, take, zeros);
    for (unsigned k = 0; k < m_uOutFrames; ++k) {
        const float* coefs = coefficientsFor(m_fFracPos);
        if (coefs != nullptr) {
            for (unsigned a = 0; a < m_uActive; ++a)
                m_ppOut[a][k] = dot(m_ppState[a] + m_uRingPos + 1, coefs, W);
        } else {
            // Phase 0 of the upsampling modes passes x[n - 8] through.
            for (unsigned a = 0; a < m_uActive; ++a)
                m_ppOut[a][k] = m_ppState[a][m_uRingPos + W - 8];
        }
        m_fFracPos += m_fNumerator;
        unsigned advance = step;
        if (strictWrap ? m_fFracPos > m_fDenominator : m_fFracPos >= m_fDenominator) {
            m_fFracPos -= m_fDenominator;
            ++advance;
        }
        feed.advance(advance, take, zeros);
    }
    m_iPending = feed.pending();
}

// The factor-2 modes run channel by channel: the position moves the same
// way for every channel, so each channel's loop keeps its ring, input and
// output to itself and the bookkeeping is committed once. Whole periods of
// the position (two outputs per input when doubling, one output per two
// inputs when halving) go through steady(), which needs no bookkeeping;
// output(window, phase) makes single outputs at the edges: a block that
// starts or ends half way through a period, input that runs out, a tail.
template <class OutputFn, class SteadyFn>
void SampleRateConverter::processFactorTwo(OutputFn output, SteadyFn steady)
{
    const unsigned W = m_uStateLength * 4;
    const unsigned step = unsigned(m_iStep);
    const unsigned firstAdvance = m_iPending > 0 ? unsigned(m_iPending) : 0;
    tRingCursor ring{nullptr, W, m_uRingPos};
    tFeed feed{m_uInFrames, m_bPadZeros};
    float frac = m_fFracPos;
    for (unsigned a = 0; a < m_uActive; ++a) {
        ring = {m_ppState[a], W, m_uRingPos};
        feed = {m_uInFrames, m_bPadZeros};
        frac = m_fFracPos;
        const float* in = m_ppIn[a];
        float* out = m_ppOut[a];
        auto take = [&](unsigned from, unsigned count) {
            for (unsigned t = 0; t < count; ++t)
                ring.push(in[from + t]);
        };
        auto zeros = [&](unsigned count) {
            for (unsigned t = 0; t < count; ++t)
                ring.push(0.0f);
        };
        feed.advance(firstAdvance, take, zeros);
        for (unsigned k = 0; k < m_uOutFrames; ++k) {
            if (frac == 0.0f && feed.owed == 0) {
                k = steady(ring, in, feed.pos, feed.frames, out, k, m_uOutFrames);
                if (k == m_uOutFrames)
                    break;
            }
            out[k] = output(ring.window(), frac);
            frac += m_fNumerator;
            unsigned advance = step;
            if (frac >= m_fDenominator) {
                frac -= m_fDenominator;
                ++advance;
            }
            feed.advance(advance, take, zeros);
        }
    }
    m_uRingPos = ring.newest;
    m_fFracPos = frac;
    m_iPending = feed.pending();
}

void SampleRateConverter::process_generic()
{
    const unsigned groups = m_uStateLength;
    const int M = int(m_uDegree);
    const unsigned perGroup = 4 * (1 + 2 * (M + 1));
    processLoop(
        [&](float frac) {
            __m128 h = _mm_set1_ps(frac * m_fRecipDenominator);
            for (unsigned gi = 0; gi < groups; ++gi) {
                const float* g = m_pCoefs + size_t(gi) * perGroup;
                const float* pa = g + 4;
                const float* pb = pa + 4 * (M + 1);
                __m128 a = _mm_load_ps(pa);
                __m128 b = _mm_load_ps(pb);
                for (int k = 1; k <= M; ++k) {
                    a = _mm_add_ps(_mm_mul_ps(a, h), _mm_load_ps(pa + 4 * k));
                    b = _mm_add_ps(_mm_mul_ps(b, h), _mm_load_ps(pb + 4 * k));
                }
                __m128 first = _mm_cmplt_ps(h, _mm_load_ps(g));
                _mm_store_ps(m_pWork + 4 * gi, _mm_or_ps(_mm_and_ps(first, a), _mm_andnot_ps(first, b)));
            }
            return static_cast<const float*>(m_pWork);
        },
        true);
}

void SampleRateConverter::process_intratUP()
{
    const unsigned W = m_uStateLength * 4;
    processLoop(
        [&](float frac) {
            auto phase = size_t(frac);
            return phase == 0 ? nullptr : static_cast<const float*>(m_pWork + phase * W);
        },
        false);
}

void SampleRateConverter::process_intratDOWN()
{
    processLoop([&](float) { return static_cast<const float*>(m_pWork); }, false);
}

// Doubling: phase 0 passes the sample 8 back through, phase 1 (half way)
// is the symmetric 16-tap row.
void SampleRateConverter::process_intratDOUBLE()
{
    const float* taps = m_afSymmetricTaps;
    processFactorTwo(
        [taps](const float* window, float phase) {
            return phase == 0.0f ? window[7] : symmetricSum16(window, taps);
        },
        [taps](tRingCursor& ring, const float* in, unsigned& pos, unsigned frames, float* out, unsigned k,
               unsigned outFrames) {
            return runFactorTwoPeriods<2, 1>(ring, in, pos, frames, out, k, outFrames,
                                             [taps](const float* window, float* o) {
                                                 o[0] = window[7];
                                                 o[1] = symmetricSum16(window, taps);
                                             });
        });
}

// Halving: the centre sample 16 back at the output gain, plus the symmetric
// taps over the samples at odd distances from it.
void SampleRateConverter::process_intratHALF()
{
    const float* taps = m_afSymmetricTaps;
    const float gain = m_fGain;
    auto output = [taps, gain](const float* window, float) {
        return window[15] * gain + symmetricSumEven32(window, taps);
    };
    processFactorTwo(output, [output](tRingCursor& ring, const float* in, unsigned& pos, unsigned frames, float* out,
                                      unsigned k, unsigned outFrames) {
        return runFactorTwoPeriods<1, 2>(ring, in, pos, frames, out, k, outFrames,
                                         [output](const float* window, float* o) { o[0] = output(window, 0.0f); });
    });
}

void SampleRateConverter::runProcessing()
{
    switch (m_eMode) {
    case eModeGeneric:
        process_generic();
        break;
    case eModeIntUp:
        process_intratUP();
        break;
    case eModeDouble:
        process_intratDOUBLE();
        break;
    case eModeIntDown:
        process_intratDOWN();
        break;
    case eModeHalf:
        process_intratHALF();
        break;
    default:
        break;
    }
}

// Processes the channels addChannel made active; with none, only the
// position moves on. Returns whether anything was processed.
bool SampleRateConverter::processActiveChannels(unsigned inFrames, unsigned outFrames)
{
    m_uInFrames = inFrames;
    m_uOutFrames = outFrames;
    if (m_uActive == 0) {
        updateStatus();
        return false;
    }
    runProcessing();
    return true;
}

void SampleRateConverter::updateStatus()
{
    if (m_eMode == eModeNone)
        return;
    const double n = m_uOutFrames;
    double q = std::floor(double(m_fNumerator) * n / double(m_fDenominator));
    q = std::clamp(q, 0.0, 4294967295.0);
    m_fFracPos = float(double(m_fFracPos) + double(m_fNumerator) * n - double(m_fDenominator) * q);
    double consumed = double(m_iStep) * n + double(m_iPending) + q;
    if (m_fFracPos >= m_fDenominator) {
        m_fFracPos -= m_fDenominator;
        consumed += 1.0;
    }
    m_iPending = int(consumed - double(m_uInFrames));
}

unsigned SampleRateConverter::getOutputFramesFor(unsigned inputFrames) const
{
    if (m_eMode == eModeNone || m_eMode == eModeBypass)
        return inputFrames;
    double v = ((double(inputFrames) - double(m_iPending) + 1.0) * double(m_fDenominator) - double(m_fFracPos)) /
               (double(m_iStep) * double(m_fDenominator) + double(m_fNumerator));
    if (!(v > 0.0))
        return 0;
    return unsigned(std::min(std::ceil(v), 4294967295.0));
}

unsigned SampleRateConverter::getInputFramesNeeded(unsigned outputFrames) const
{
    if (outputFrames == 0)
        return 0;
    if (m_eMode == eModeNone || m_eMode == eModeBypass)
        return outputFrames;
    double n1 = double(outputFrames - 1);
    double v = double(m_iStep) * n1 +
               std::floor((double(m_fFracPos) + double(m_fNumerator) * n1) / double(m_fDenominator)) +
               double(m_iPending);
    return v > 0.0 ? unsigned(std::min(v, 4294967295.0)) : 0;
}

void SampleRateConverter::resetChannel(unsigned channel)
{
    if (m_pStates == nullptr || channel >= m_uChannels)
        return;
    size_t perChannel = size_t(m_uStateLength) * 8;
    std::fill(m_pStates + perChannel * channel, m_pStates + perChannel * (channel + 1), 0.0f);
}

void SampleRateConverter::resetAllChannels()
{
    for (unsigned c = 0; c < m_uChannels; ++c)
        resetChannel(c);
    m_fFracPos = 0.0f;
    m_iPending = 1;
}

void SampleRateConverter::bypassBlock(const QZ::AB::ConstAudioBlock& in, QZ::AB::AudioBlock& out)
{
    if (in.isInactive()) {
        out.setInactive(true);
    } else {
        out.setInactive(false);
        out.setChannelMask(in.getChannelMask());
        // Never more than the output's buffers hold.
        const unsigned frames = std::min(in.getFrameCount(), out.getFrameCapacity());
        unsigned n = std::min(in.getNumChannels(), out.getNumChannels());
        for (unsigned c = 0; c < n; ++c) {
            if (in.isChannelMasked(c) || in.getChannel(c) == nullptr || out.getChannel(c) == nullptr ||
                frames == 0)
                continue;
            std::memmove(out.getChannel(c), in.getChannel(c), size_t(frames) * sizeof(float));
        }
    }
    out.setFrameCount(std::max(out.getFrameCount(), std::min(in.getFrameCount(), out.getFrameCapacity())));
    out.copySourceTargetMapStretched(in, 1.0f, 1.0f, 0, 0, in.getFrameCount());
}

void SampleRateConverter::addChannel(const QZ::AB::ConstAudioBlock& in, unsigned j, QZ::AB::AudioBlock& out,
                                     unsigned stateIndex, unsigned inFrames, unsigned outFrames)
{
    const float* src = j < in.getNumChannels() ? in.getChannel(j) : nullptr;
    // An output without a buffer can only take zero frames; it still runs so
    // that the state keeps following the input.
    bool silent = in.isInactive() || in.isChannelMasked(j) ||
                  (out.getChannel(j) == nullptr && outFrames != 0);
    if (src == nullptr && inFrames > kZeroBufferFrames)
        silent = true;
    if (silent) {
        resetChannel(stateIndex);
        return;
    }
    m_ppIn[m_uActive] = src != nullptr ? src : kZeroBuffer;
    m_ppOut[m_uActive] = out.getChannel(j);
    m_ppState[m_uActive] = m_pStates + size_t(m_uStateLength) * 8 * stateIndex;
    ++m_uActive;
}

void SampleRateConverter::carryMaps(const QZ::AB::ConstAudioBlock& in, QZ::AB::AudioBlock& out) const
{
    out.copySourceTargetMapStretched(in, m_fRatio, m_fRatio, 0, 0, out.getFrameCount());
}

void SampleRateConverter::convert(const QZ::AB::ConstAudioBlock& in, QZ::AB::AudioBlock& out)
{
    if (m_eMode == eModeNone)
        return;
    if (m_eMode == eModeBypass) {
        bypassBlock(in, out);
        return;
    }
    m_uActive = 0;
    const unsigned inFrames = in.getFrameCount();
    unsigned n = std::min({m_uChannels, in.getNumChannels(), out.getNumChannels()});
    for (unsigned c = 0; c < n; ++c)
        addChannel(in, c, out, c, inFrames, out.getFrameCount());
    if (processActiveChannels(inFrames, out.getFrameCount()))
        carryMaps(in, out);
}

void SampleRateConverter::convert(const QZ::AB::AudioBlockArray& in, QZ::AB::AudioBlockArray& out)
{
    if (m_eMode == eModeNone)
        return;
    const unsigned blocks = std::min(in.getNumBlocks(), out.getNumBlocks());
    if (m_eMode == eModeBypass) {
        for (unsigned b = 0; b < blocks; ++b)
            bypassBlock(*in.getBlock(b), *out.getBlock(b));
        return;
    }
    m_uActive = 0;
    const unsigned inFrames = in.getFrames();
    unsigned stateIndex = 0;
    for (unsigned b = 0; b < blocks; ++b) {
        const QZ::AB::AudioBlock& ib = *in.getBlock(b);
        QZ::AB::AudioBlock& ob = *out.getBlock(b);
        unsigned n = std::min(ib.getNumChannels(), ob.getNumChannels());
        for (unsigned j = 0; j < n && stateIndex < m_uChannels; ++j, ++stateIndex)
            addChannel(ib, j, ob, stateIndex, inFrames, out.getFrames());
    }
    if (!processActiveChannels(inFrames, out.getFrames()))
        return;
    for (unsigned b = 0; b < blocks; ++b)
        carryMaps(*in.getBlock(b), *out.getBlock(b));
}

void SampleRateConverter::convertTail(const QZ::AB::ConstAudioBlock& in, QZ::AB::AudioBlock& out)
{
    m_bPadZeros = true;
    convert(in, out);
    m_bPadZeros = false;
    resetAllChannels();
}

void SampleRateConverter::convertTail(const QZ::AB::AudioBlockArray& in, QZ::AB::AudioBlockArray& out)
{
    m_bPadZeros = true;
    convert(in, out);
    m_bPadZeros = false;
    resetAllChannels();
}

} // namespace QZ::DSP
