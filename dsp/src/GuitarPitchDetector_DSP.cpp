/*
 * Turns samples into a pitch reading and a gate, with fast approximations for the coefficients and
 * one flat record for the state. reset() clears the record, sets the threshold and has endInit()
 * derive the coefficients and run the graph once on silence. After that, each sample passes the
 * filters, the envelope and the meters; vote() runs only if a meter reported in that sample, and
 * confirm() only if the vote accepted. Filter and follower states travel in a tLoop, loaded before
 * a run and written back after it, while meters, windows and history change in the record itself.
 */
#include "dsp/src/GuitarPitchDetector_DSP.h"

#include "dsp/src/CpuFeatures_DSP.h"

#include "gp/src/Common/Rounding_GP.h"

#include <cmath>
#include <cstring>
#include <xmmintrin.h>

namespace QZ::DSP {

namespace {

constexpr float kPi = 3.14159f;
constexpr float kTwoPi = 6.28319f;
// Added to the recursive states so that they do not decay into subnormal numbers, which are slow
// to compute with, during silence.
constexpr float kDenormalGuard = 1e-18f;
constexpr float kGain = 1000000.0f;
// The two factors are reciprocals, about a semitone each way: the window around 110 Hz runs from
// 103.7 to 116.7 Hz.
constexpr float kWindowLower = 0.942756f;
constexpr float kWindowUpper = 1.06072f;
constexpr int kVotesNeeded = 5; // more than this many
constexpr float kMinFrequency = 10.0f;
constexpr float kMaxFrequency = 10000.0f;
constexpr float kLn2 = 0.693147f;

// The meter levels in processing order; the meters are stored in the reverse
// order, so processing index k is storage index 7 - k.
constexpr float kLevels[GuitarPitchDetector::FDetector::kMeters] = {-0.8f, -0.6f, -0.4f, -0.2f,
                                                                    0.2f,  0.4f,  0.6f,  0.8f};

GuitarPitchDetector::FDetector::tWindow windowAround(float f)
{
    return {f * kWindowUpper, f * kWindowLower};
}

bool contains(const GuitarPitchDetector::FDetector::tWindow& w, float f)
{
    // The strict lower bound matters for cleared entries: a window of (0, 0) holds no frequency,
    // not even 0, so empty history gives no votes.
    return w.fLower < f && f <= w.fUpper;
}

float ratioOf(float a, float b)
{
    return a > b ? a / b : b / a;
}

} // namespace

// ---- approximations

float GuitarPitchDetector::fastPow2(float x)
{
    // Rounding to nearest keeps f within +-0.5, the span the quadratic has to cover; ldexp then
    // applies the whole octaves. 0.0833334 gives 1.06072.
    const float n = QZ::GP::roundHalfEven(x);
    const float f = x - n;
    return std::ldexp(1.0f + f * (0.708f + 0.248f * f), static_cast<int>(n));
}

float GuitarPitchDetector::fastLog2(float v)
{
    int e = 0;
    // frexp returns a mantissa in [0.5, 1), so doubling it has to be balanced by e - 1 below: v =
    // 2 gives m = 1, e = 2 and the result 1. v must be positive.
    const float m = std::frexp(v, &e) * 2.0f; // in [1, 2)
    const float t = m - 1.0f;
    return static_cast<float>(e - 1) + t * (1.34625f - 0.346247f * t);
}

float GuitarPitchDetector::fastTan(float x)
{
    const float x2 = x * x;
    return x + 0.333333f * x2 * x + 0.133333f * x2 * x2 * x;
}

float GuitarPitchDetector::fastCos(float w)
{
    const float u = w * w;
    return 1.0f + u * (-0.499923f + u * (0.0416666f + u * (-0.00138884f + u * (2.47609e-5f - 2.605e-7f * u))));
}

float GuitarPitchDetector::fastSin(float w)
{
    const float u = w * w;
    return w * (1.0f + u * (-0.166667f + u * (0.00833333f + u * (-0.000198409f + u * (2.7526e-6f - 2.39e-8f * u)))));
}

float GuitarPitchDetector::thresholdToLinear(float dB)
{
    const float x = dB * 0.166096f;
    const float n = QZ::GP::roundHalfEven(x);
    // One straight line per octave, and the pieces meet where n changes (1.3333 = 2 * 0.6667). For
    // -40 dB, x = -6.6438 and n = -7, which gives 1.2374 / 128 = 0.00967.
    return std::ldexp(1.0f + (x - n) * 0.666667f, static_cast<int>(n));
}

float GuitarPitchDetector::releaseCoefficient(float halfLife, float sampleRate)
{
    const float samples = halfLife * sampleRate;
    // A half-life under one sample would give a coefficient above ln 2, or a division by zero, so
    // it is held there. 0.1 s at 44100 Hz is 4410 samples and gives 0.000157.
    return samples < 1.0f ? kLn2 : kLn2 / samples;
}

float GuitarPitchDetector::limitCorner(float corner, float sampleRate)
{
    // The limits scale with the rate: the 4 kHz corner is lowered only below 8500 Hz, and the 8 Hz
    // corner raised only above about 196.6 kHz.
    const float upper = sampleRate * 0.47058824f;
    if (corner > upper)
        return upper;
    const float lower = sampleRate * 4.0690105e-5f;
    return corner < lower ? lower : corner;
}

// ---- the outer class

GuitarPitchDetector::GuitarPitchDetector() : m_fSampleRate(44100.0f)
{
    reset();
}

bool GuitarPitchDetector::setSampleRate(double sampleRate)
{
    // Written as a negated comparison so that NaN is refused as well.
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        return false;
    m_fSampleRate = static_cast<float>(sampleRate);
    reset();
    return true;
}

void GuitarPitchDetector::processSums(const float* a, const float* b, int frames)
{
    for (int done = 0; done < frames;) {
        // The detector stops at the offending frame and returns its offset, so the frames before
        // it are already measured; the reset then discards what they built up, and measuring
        // resumes one frame later.
        done += m_aDetector.processSums(a + done, b + done, frames - done);
        if (done < frames) { // the sum there is not finite: as process() does
            reset();
            ++done;
        }
    }
}

void GuitarPitchDetector::reset()
{
    // The rate survives the clearing because m_fSampleRate lies outside the record. endInit() has
    // to come last, as it reads the rate and the threshold fields set here.
    std::memset(static_cast<void*>(&m_aDetector), 0, sizeof(m_aDetector));
    m_aDetector.fThresholdDB = -40.0f;
    m_aDetector.fThresholdEvent = 1.0f;
    m_aDetector.fSampleRate = m_fSampleRate;
    m_aDetector.endInit();
}

// ---- the graph

void GuitarPitchDetector::FDetector::processEventInThr()
{
    fThresholdLinear = thresholdToLinear(fThresholdDB);
}

void GuitarPitchDetector::FDetector::endInit()
{
    const float sr = fSampleRate;
    // Two sample periods: the shortest interval a meter works with, which caps an estimate at half
    // the sample rate and keeps zero out of the ratio tests.
    const float floor = 2.0f / sr;
    const float tolerance = fastPow2(0.0833334f);
    for (int m = 0; m < kMeters; ++m) {
        tMeter& meter = aMeters[m];
        meter.fFloor = meter.fFloorP1 = meter.fFloorP2 = meter.fFloorT = floor;
        meter.fTolerance = tolerance;
        aTimeIncrements[m] = 1.0f / sr;
    }
    const float hp = limitCorner(8.0f, sr);
    const float shelf = limitCorner(1000.0f, sr);
    const float lp = limitCorner(4000.0f, sr);

    fPitchRelease = releaseCoefficient(0.1f, sr);
    fNormRelease = fPitchRelease;
    fLevelRelease = releaseCoefficient(0.025f, sr);

    const float rHp = fastTan(kPi * hp / sr);
    fHpB0 = 1.0f / (1.0f + rHp);
    fHpB1 = -fHpB0;
    fHpA = (1.0f - rHp) * fHpB0;

    const float w = kTwoPi * shelf / sr;
    // About 0.355, the square root of the shelf's gain: its square, 0.126, is the -18 dB reached
    // at high frequencies.
    const float a = fastPow2(-1.4948684f);
    const float cw = fastCos(w);
    const float alpha = fastSin(w) / 2.0f * fastSqrt((a + 1.0f / a) * 7.0f + 2.0f);
    const float beta = 2.0f * fastSqrt(a) * alpha;
    const float a0 = (a + 1.0f) - (a - 1.0f) * cw + beta;
    fShB0 = a * ((a + 1.0f) + (a - 1.0f) * cw + beta) / a0;
    fShB1 = -2.0f * a * ((a - 1.0f) + (a + 1.0f) * cw) / a0;
    fShB2 = a * ((a + 1.0f) + (a - 1.0f) * cw - beta) / a0;
    // The feedback coefficients are stored negated, so filter() adds every term.
    fShA1 = -2.0f * ((a - 1.0f) - (a + 1.0f) * cw) / a0;
    fShA2 = -((a + 1.0f) - (a - 1.0f) * cw - beta) / a0;

    const float rLp = fastTan(kPi * lp / sr);
    fLpB = rLp / (1.0f + rLp);
    fLpA = (1.0f - rLp) / (1.0f + rLp);

    iReported = 0;
    iAccepted = 0;
    // Primes on the cleared record with input 0. All previous differences are 0, so all eight
    // meters cross at once and report half the sample rate; the vote puts that value in the
    // history, but the candidate is still 0 and nothing is confirmed.
    run(true);
}

// One sample: the whole graph compiles as one function (run and its steps
// are inline; code built position-independent does not inline a plain
// member).
[[gnu::flatten]] void GuitarPitchDetector::FDetector::processAudio()
{
    run(false);
}

inline int GuitarPitchDetector::FDetector::runSums(const float* a, const float* b, int frames)
{
    // Work goes to a copy that is stored back after the loop, also when it breaks early. A
    // non-finite sum is never written to the record.
    FDetector d = *this;
    tLoop s = d.loopState();
    int i = 0;
    for (; i < frames; ++i) {
        const float input = a[i] + b[i];
        if (!(input - input == 0.0f)) // NaN or infinite
            break;
        d.fInput = input;
        d.run(false, s);
    }
    d.keepLoopState(s);
    *this = d;
    return i;
}

[[gnu::flatten, gnu::optimize("no-tree-slp-vectorize")]] int GuitarPitchDetector::FDetector::runSumsBaseline(const float* a, const float* b, int frames)
{
    return runSums(a, b, frames);
}

[[gnu::target("avx"), gnu::flatten, gnu::optimize("no-tree-slp-vectorize")]] int GuitarPitchDetector::FDetector::runSumsAvx(const float* a, const float* b,
                                                                                   int frames)
{
    return runSums(a, b, frames);
}

int GuitarPitchDetector::FDetector::processSums(const float* a, const float* b, int frames)
{
    // The AVX variant may run only behind this check, since a processor without AVX faults on its
    // instructions.
    return CpuFeatures::hasAvx() ? runSumsAvx(a, b, frames) : runSumsBaseline(a, b, frames);
}

inline GuitarPitchDetector::FDetector::tLoop GuitarPitchDetector::FDetector::loopState() const
{
    // Filled by position, so the order must match tLoop's fields; a state added there also needs
    // its line in keepLoopState().
    return {fHpX1, fHpY1, fShX1, fShX2, fShY1, fShY2, fLpX1, fLpY1, fNormEnv, fSmoothedPitch, fSmoothedCarry, fLevel};
}

inline void GuitarPitchDetector::FDetector::keepLoopState(const tLoop& s)
{
    fHpX1 = s.hpX1;
    fHpY1 = s.hpY1;
    fShX1 = s.shX1;
    fShX2 = s.shX2;
    fShY1 = s.shY1;
    fShY2 = s.shY2;
    fLpX1 = s.lpX1;
    fLpY1 = s.lpY1;
    fNormEnv = s.normEnv;
    fSmoothedPitch = s.smoothedPitch;
    fSmoothedCarry = s.smoothedCarry;
    fLevel = s.level;
}

inline float GuitarPitchDetector::FDetector::filter(float x, tLoop& s) const
{
    const float hp = fHpB0 * x + fHpB1 * s.hpX1 + fHpA * s.hpY1;
    s.hpX1 = x;
    s.hpY1 = hp + kDenormalGuard;
    const float sh = fShB0 * hp + fShB1 * s.shX1 + fShB2 * s.shX2 + fShA1 * s.shY1 + fShA2 * s.shY2;
    // The older value is moved on before the newer one is overwritten; swapping these lines would
    // lose a sample of delay.
    s.shX2 = s.shX1;
    s.shX1 = hp;
    s.shY2 = s.shY1;
    s.shY1 = sh + kDenormalGuard;
    const float lp = fLpB * sh + fLpB * s.lpX1 + fLpA * s.lpY1;
    s.lpX1 = sh;
    s.lpY1 = lp + kDenormalGuard;
    return lp * kGain;
}

inline void GuitarPitchDetector::FDetector::measure(float s)
{
    // All eight level differences at once, in storage order: the falling
    // meters (+0.8 .. +0.2) level - s, the rising ones s - level.
    const __m128 sample = _mm_set1_ps(s);
    // Lane m belongs to storage index m, which is why the levels are listed backwards: lane 0 is
    // +0.8, and lane 3 of the rising set is -0.8.
    const __m128 fallingDiff = _mm_sub_ps(_mm_setr_ps(kLevels[7], kLevels[6], kLevels[5], kLevels[4]), sample);
    const __m128 risingDiff = _mm_sub_ps(sample, _mm_setr_ps(kLevels[3], kLevels[2], kLevels[1], kLevels[0]));
    const __m128 zero = _mm_setzero_ps();
    // A meter crosses when its difference turns positive from at most 0.
    const int falling = _mm_movemask_ps(
        _mm_and_ps(_mm_cmpgt_ps(fallingDiff, zero), _mm_cmple_ps(_mm_loadu_ps(aPrevDiff), zero)));
    const int rising = _mm_movemask_ps(
        _mm_and_ps(_mm_cmpgt_ps(risingDiff, zero), _mm_cmple_ps(_mm_loadu_ps(aPrevDiff + 4), zero)));
    _mm_storeu_ps(aPrevDiff, fallingDiff);
    _mm_storeu_ps(aPrevDiff + 4, risingDiff);
    const int crossing = falling | (rising << 4); // bit m: meter m
    if (crossing == 0)
        return;
    // In processing order (rising -0.8 first): a later meter's estimate is
    // the newest.
    for (int k = 0; k < kMeters; ++k) {
        const int m = kMeters - 1 - k;
        if ((crossing & (1 << m)) == 0)
            continue;
        tMeter& meter = aMeters[m];
        float t = aElapsed[m];
        float p1 = meter.fP1;
        float p2 = meter.fP2;
        // The raw intervals are stored; the floors below replace only the local copies used for
        // this estimate.
        meter.fP2 = p1;
        meter.fP1 = t;
        aElapsed[m] = 0.0f;
        if (t < meter.fFloor)
            t = meter.fFloorT;
        if (p1 < meter.fFloor)
            p1 = meter.fFloorP1;
        if (p2 < meter.fFloor)
            p2 = meter.fFloorP2;
        float period;
        // Equal neighbouring intervals mean one crossing per cycle. If instead every second
        // interval matches, the wave crosses twice per cycle: 3 ms, 6.09 ms, 3 ms gives 9.09 ms,
        // or 110 Hz. If neither fits, the meter keeps its former window.
        if (ratioOf(p1, t) <= meter.fTolerance)
            period = t;
        else if (ratioOf(p2, t) <= meter.fTolerance)
            period = p1 + t;
        else
            continue;
        iReported = 1;
        fNewest = 1.0f / period;
        aMeterWindows[k] = windowAround(fNewest);
    }
}

inline void GuitarPitchDetector::FDetector::vote()
{
    int votes = 0;
    for (const tWindow& w : aMeterWindows)
        votes += contains(w, fNewest) ? 1 : 0;
    if (votes <= kVotesNeeded)
        return;
    // The oldest estimate becomes the candidate and must be read before the shift. The eight
    // windows cover the newest estimate and the seven stored ones, the candidate's own included,
    // so it is judged by what followed it. After a reset, a steady note is first confirmed at its
    // eighth accepted estimate.
    fCandidate = aHistory[kHistory - 1];
    aHistoryWindows[0] = windowAround(fNewest);
    for (int h = 0; h < kHistory; ++h)
        aHistoryWindows[h + 1] = windowAround(aHistory[h]);
    for (int h = kHistory - 1; h > 0; --h)
        aHistory[h] = aHistory[h - 1];
    aHistory[0] = fNewest;
    iAccepted = 1;
}

inline void GuitarPitchDetector::FDetector::confirm()
{
    int votes = 0;
    for (const tWindow& w : aHistoryWindows)
        votes += contains(w, fCandidate) ? 1 : 0;
    // A candidate that fails leaves the former confirmed pitch in place, so the smoother keeps
    // heading there.
    if (votes > kVotesNeeded)
        fConfirmed = fCandidate;
}

inline void GuitarPitchDetector::FDetector::run(bool priming)
{
    tLoop s = loopState();
    run(priming, s);
    keepLoopState(s);
}

inline void GuitarPitchDetector::FDetector::run(bool priming, tLoop& s)
{
    iReported = 0;
    iAccepted = 0;
    const float g = filter(fInput, s);

    const float ag = std::fabs(g);
    // The envelope jumps to a new peak at once, so the quotient below stays within +-1. Filtered
    // signals under 1e-6, which is 1 after the gain, are not scaled up.
    s.normEnv = (ag > s.normEnv ? ag : s.normEnv + (ag - s.normEnv) * fNormRelease) + kDenormalGuard;
    const float normalised = s.normEnv >= 1.0f ? g / s.normEnv : g;

    measure(normalised);
    if (priming) {
        // Dividing by the window factor recovers each meter's frequency; the index turns
        // processing order back into storage order.
        for (int m = 0; m < kMeters; ++m)
            aPrimeMeterFreqs[m] = aMeterWindows[kMeters - 1 - m].fUpper / kWindowUpper;
        for (int h = 0; h < kHistory; ++h)
            aPrimeHistory[h] = aHistory[h];
    }
    if (iReported != 0)
        vote();
    if (priming)
        fPrimeEntered = aHistory[0];
    if (iAccepted != 0)
        confirm();

    // A step can be smaller than the pitch's last bit (at 192 kHz the 0.1 s
    // half-life moves a 41 Hz pitch 2 cents away by less than half a bit):
    // the carry keeps what rounding dropped, so the pitch still arrives
    // instead of stalling flat of the note it climbs to.
    const float step = (fConfirmed - s.smoothedPitch) * fPitchRelease + s.smoothedCarry;
    const float smoothed = s.smoothedPitch + step;
    // smoothed - s.smoothedPitch is the step that really took effect; the rest waits for the next
    // sample.
    s.smoothedCarry = step - (smoothed - s.smoothedPitch);
    s.smoothedPitch = smoothed + kDenormalGuard;

    const float ai = std::fabs(fInput);
    s.level = (ai > s.level ? ai : s.level + (ai - s.level) * fLevelRelease) + kDenormalGuard;

    // Has to precede the gate test: the linear threshold is still 0 after clearing, and the guard
    // alone lifts the level above 0, which would open the gate on silence.
    if (priming && fThresholdEvent != 0.0f)
        processEventInThr();
    // The smoother runs on with the gate closed; only the output is held. After a peak of 0.5
    // stops, the level takes about 142 ms to fall below the threshold.
    if (s.level > fThresholdLinear) {
        float f = s.smoothedPitch;
        if (f > kMaxFrequency)
            f = kMaxFrequency;
        else if (!(f > kMinFrequency))
            f = kMinFrequency;
        fOutFrequency = f;
        fOutGate = 1.0f;
    } else {
        fOutGate = 0.0f;
    }
    // Replaces the cleared 0, so a reading taken before the gate first opens is already in range.
    if (priming)
        fOutFrequency = kMinFrequency;

    // Advancing after the measurement makes a crossing N samples later read N / rate: 400 samples
    // at 44100 Hz give 110.25 Hz. The loop needs kMeters to be a multiple of 4.
    for (int m = 0; m < kMeters; m += 4)
        _mm_storeu_ps(aElapsed + m, _mm_add_ps(_mm_loadu_ps(aElapsed + m), _mm_loadu_ps(aTimeIncrements + m)));
}

} // namespace QZ::DSP
