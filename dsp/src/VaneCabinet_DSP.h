// The cabinet simulation kernel of the cabinet head: up to eight miked
// cabinets, each a 23-section pole/zero filter chosen by cabinet, microphone
// and position (docs/cabinets.md), with distance delay, a bass and treble
// shelf, volume, pan, phase and a send into a shared room of two multi-tap
// delay lines. The head's master volume scales everything; gains, shelves
// and delays ramp over 50 ms; a change of filter fades the cabinet out and
// in again.
//
// Threads. Setters, init, resume and updateRateDependantValues run on the
// thread that edits parameters while the audio thread may be processing this
// very object (the rack reaches a running kernel without a lock). Setters
// therefore only write their value (one 32-bit word, relaxed atomic) and
// raise a request bit (release order). The audio thread takes the bits at its
// next control tick (acquire order) and applies everything whole: switching
// voices, computing cascades and shelves, target gains, delays, the room and
// rate changes. All processing state belongs to the audio side; the end state
// does not depend on the order in which settings arrived within a tick.
//
// The kernel is plain data: the rack copies it byte for byte. Its input and
// room lines live in storage its owner keeps (a DelayMemory of
// kStorageFloats floats, sized once for the highest sample rate the engine
// runs, kMaxSampleRate); the lines only point into it.
#pragma once

#include "dsp/src/DelayLine_DSP.h"
#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/RampClock_DSP.h"
#include "dsp/src/SanitizedStereo_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstdint>
#include <string>

namespace QZ::DSP {

// The processing record of one switched-on cabinet.
struct alignas(16) CabinetVoice {
    // Coefficients of sections 0..23 (23 is the shelf): vector j, lane l is
    // section 4j + l. Lane 3 of the last vectors holds the current shelf
    // whenever a buffer starts: the moving frames store both, and each
    // ramp's start and end writes it (writeShelfLanes; a resume and a new
    // filter are followed by a ramp's start in the same tick).
    static constexpr int kVectors = 6;

    float m_fDelayTarget;    // whole samples
    float m_fCurrentDelay;   // samples behind the nearest cabinet
    float m_fDelayIncrement; // per sample
    alignas(16) float m_fTargetGains[4]; // left dry, left room send, right dry, right room send
    alignas(16) float m_fGainIncrements[4];
    alignas(16) float m_fShelfTarget[4]; // b1, b2, -a1, -a2
    alignas(16) float m_fShelfIncrements[4];
    alignas(16) float m_fCurrentGains[4];
    alignas(16) float m_fCurrentShelf[4];
    Vec4 m_vB1[kVectors];
    Vec4 m_vB2[kVectors];
    Vec4 m_vNegA1[kVectors];
    Vec4 m_vNegA2[kVectors];
    Vec4 m_vPipelineInput; // inputs of the four cascade lanes
    Vec4 m_vState1[kVectors];
    Vec4 m_vState2[kVectors];
};

class VaneCabinet : public EffectKernel<VaneCabinet> {
public:
    // Vocabulary and table sizes.
    static constexpr int kNumCabTypes = 26;
    static constexpr int kNumMics = 5;
    static constexpr int kNumMicPositions = 5;
    static constexpr int kDIType = 25;      // the D.I. box: no cabinet at all
    static constexpr int kMapSize = kNumCabTypes * kNumMics * kNumMicPositions;
    static constexpr int kNumFilterRows = 454;
    static constexpr int kNumSections = 23;  // cabinet sections per row
    static constexpr int kFloatsPerRow = kNumSections * 8 + 1; // sections, then the row gain
    static constexpr int kImpedanceFloats = 24;
    static constexpr int kNumSlots = 8;

    // The highest sample rate the delay lines are sized for. Above it the
    // distance and the room taps are limited to what the lines hold.
    static constexpr float kMaxSampleRate = 192000.0f;
    // Input line: the longest distance (15 ms) at the highest rate, the
    // nearest cabinet's offset and the interpolation sample: 2882 -> 4096.
    static constexpr int kInputLineCapacity = 4096;
    // Room lines: the longest tap (45.0 ms) at the highest rate: 8644 -> 16384.
    static constexpr int kRoomLineCapacity = 16384;
    // The storage the owner provides: the input line and two room lines.
    static constexpr int kStorageFloats = kInputLineCapacity + 2 * kRoomLineCapacity;

    // Row of s_CabFilterPZ per type x 25 + microphone x 5 + position.
    static const int32_t s_CabFilterMap[kMapSize];
    // 454 rows of 23 sections (zero 1, zero 2, pole 1, pole 2 as real and
    // imaginary parts in hertz) and a gain.
    alignas(16) static const float s_CabFilterPZ[kNumFilterRows * kFloatsPerRow];
    // Per cabinet type the speaker load handed to the amplifier above.
    alignas(16) static const float s_CabImpedancePZ[kNumCabTypes * kImpedanceFloats];

    // The filter row for a triple; arguments outside the vocabulary are
    // clamped into it.
    static int getFilterRow(int type, int mic, int pos);
    // The speaker-load row of a cabinet type (24 floats), clamped into 0..25.
    static const float* getImpedanceRow(int type);
    // The row gain with the kernel's sign rules for the type and microphone.
    static float getSignedRowGain(int row, int type, int mic);

    // One section (eight floats) by the bilinear transform with warp constant
    // c (hertz): the four coefficients of y = x + b1 x1 + b2 x2 - a1 y1 - a2 y2
    // (denominator stored negated), and the section's gain factor multiplied
    // into gain.
    static void convertPZ2ab(const float* section, float warp, float& b1, float& b2, float& negA1, float& negA2,
                             float& gain);

    // The name of a cabinet type (clamped into 0..25).
    static const char* getCabTypeName(int type);

    // Display texts of normalised values.
    static void getCabTypeString(float value, std::string& text);
    static void getMicTypeString(float value, std::string& text);
    static void getMicPosString(float value, std::string& text);
    static void getVolumeString(float value, std::string& text);
    static void getMasterVolumeString(float value, std::string& text);
    static void getEQString(float value, std::string& text);
    static void getDistanceString(float value, std::string& text);
    static void getSizeString(float value, std::string& text);

    // Size factor of a normalised value: -3.098 dB to +3.098 dB as a gain,
    // 0.7 to 1 / 0.7.
    static float sizeFromNormed(float x);

    // --- Lifecycle (editing thread) ---
    bool init() override;
    // Clears the signal memories and fades every cabinet in again.
    void resume() override;
    // After m_fSampleRate and m_iControlPeriod were written.
    void updateRateDependantValues() override;
    // The owner's storage of kStorageFloats floats (null: none; the lines
    // stay silent). The lines take it up at the next control tick.
    void setStorage(float* storage);

    // --- Setters (any thread; slots outside 0..7 are ignored) ---
    void setParamCabType(int slot, int type);   // 0..25
    void setParamMicType(int slot, int mic);    // 0..4
    void setParamMicPos(int slot, int pos);     // 0..4
    void setParamSize(int slot, float x);       // normalised
    void setParamDistance(int slot, float x);   // normalised: 0.015 x^2 seconds
    void setParamRoom(int slot, float x);       // 0..1
    void setParamPan(int slot, float x);        // 0 left .. 1 right
    void setParamPhase(int slot, bool inverted);
    void setParamVolume(int slot, float x);     // normalised: -20..+20 dB
    void setParamBass(int slot, float x);       // normalised: -15..+15 dB
    void setParamTreble(int slot, float x);     // normalised: -15..+15 dB
    void setParamCabOn(int slot, bool on);
    void setParamMasterVolume(float x);         // normalised: -30..0 dB

    // The last values set (what the setters compare with).
    int getCabType(int slot) const;
    bool isSlotSwitchedOn(int slot) const;

    // --- Audio thread ---
    // Two inputs, two outputs; in place allowed.
    void processBuffer(const float* const* in, float** out, int frames);
    // Once per control period, before the period's samples.
    void onControlRate();

    // --- Speaker load (the head) ---
    // Set whenever a slot's filter is computed, or selected while the slot is
    // off; the head reads and clears it.
    bool isSpeakerLoadChanged(int slot) const;
    void clearSpeakerLoadChanged(int slot);

    // --- Level learning (the head) ---
    void setLearnMeasuring(bool on);
    bool isLearnMeasuring() const;
    // Largest |output| of the last buffer, scaled to the master gain the
    // kernel is moving to; and as produced.
    float getLearnPeak() const { return m_fLearnPeak; }
    float getRawPeak() const { return m_fRawPeak; }
    // Audio thread: takes up the master volume now, without a ramp (every
    // voice's gains jump to their targets; delays and shelves are left).
    void applyMasterVolumeAtOnce();
    // Audio thread: output peaks above the limit are multiplied by it.
    void scaleOutputPeaksAbove(float limit);

    // What the input line's readLinearRun(back, n, out) gives after the run's
    // n pushes, for a position below one frame (the nearest voice's, 0 once its
    // ramp ends): frame k interpolates between its own sum and the one before,
    // history[k + 1] and history[k] (history[0] the newest frame before the run),
    // with the line's operations: its clamp (a position at or below 0, or NaN,
    // reads at 0) and its fraction, the position less its whole frames (at 0 a
    // -0 where the audio thread rounds toward minus infinity). The frames do not
    // depend on each other, so the compiler forms them in vectors, where the
    // line's loop steps its storage's wrap frame by frame.
    static void readNewestRun(const float* history, float back, int n, float* out)
    {
        const float p = back > 0.0f ? back : 0.0f;
        const float f = p - static_cast<float>(static_cast<int32_t>(p));
        for (int k = 0; k < n; ++k)
            out[k] = history[k + 1] + f * (history[k] - history[k + 1]);
    }

    // --- Meters (user interface) ---
    // Output peaks of left and right since the last call (0 while suspended).
    void displayVolume(float* left, float* right);

    // --- State, for the head, panels and tests ---
    int getActiveCount() const { return m_iActiveCount; }
    int getSelectedRow(int slot) const;
    float getFilterGain(int slot) const;
    const RampClock& getRamp() const { return m_aRamp; }

private:
    // Control words per slot, written by setters (relaxed atomics).
    struct tSlotWords {
        int32_t type;
        int32_t mic;
        int32_t pos;
        int32_t on;
        float size;     // factor
        float distance; // normalised: 0.015 x^2 seconds
        float room;     // 0..1
        float pan;      // 0..1
        float phase;    // +1 or -1
        float volume;   // linear gain
        float bass;     // linear gain
        float treble;   // linear gain
    };

    // Audio-side state per slot.
    struct tSlotState {
        bool on;
        bool pendingFilter;
        int32_t voice;        // -1 when off
        int32_t selectedRow;  // -1 until the first selection
        float size;           // the size the selected cascade uses
        float rowGain;        // the selected row's gain with the sign rules
        float filterGain;
        float shelfNormalisation;
        int32_t speakerLoadChanged; // read and cleared by the head
    };

    template <class T>
    void setSlotWord(int slot, T tSlotWords::*field, T value, int slotRequest, uint32_t kernelRequests,
                     bool onlyOnChange = false);
    template <class T>
    static void storeWord(T& word, T value);
    template <class T>
    static T loadWord(const T& word);
    void request(uint32_t& bits, uint32_t bit);
    static bool validSlot(int slot) { return slot >= 0 && slot < kNumSlots; }

    // Taking the requests up at a tick.
    void applyRequests();
    void applyRate();
    void applyResume();
    void switchSlot(int slot, bool on);
    void clearVoice(CabinetVoice& voice);
    void selectRow(int slot);
    void changeFilter(int slot);
    void setFilter(int slot);
    void setShelfFilter(int slot);
    void applyDistance(int slot);
    void applyRoom();
    void setAmp();
    void startSmooth();
    void endSmooth();
    void attachLines();
    void clearLines();
    void clearRoomLines();

    // The frames of a buffer: with the learn measurement, with every voice's
    // gains and shelf still (read as they stand, the shelf from the
    // coefficients' lanes), or moving.
    enum class eFrames { Learn, Still, Moving };
    using tVoiceInputs = float[kNumSlots][SanitizedStereo::c_iFrames];
    // The baseline x86-64 and the AVX encodings of one loop (runFrames):
    // the frames, and the output peaks from those in peak on.
    Vec4 runBuffer(const float* const* in, float** out, int frames, Vec4 peak, eFrames kind);
    [[gnu::target("avx")]] Vec4 runBufferAvx(const float* const* in, float** out, int frames, Vec4 peak,
                                             eFrames kind);
    Vec4 runFrames(const float* const* in, float** out, int frames, Vec4 peak, eFrames kind);
    template <bool Learn, bool Still>
    void runStretch(const float* inL, const float* inR, float* __restrict outL, float* __restrict outR, int n,
                    Vec4& peak);
    void readVoiceInputs(const float* inL, const float* inR, int n, tVoiceInputs& delayed);
    template <bool Still, class Emit>
    void runVoice(CabinetVoice& voice, const float* x, int n, Emit emit);
    template <bool Learn>
    void mixStretch(const Vec4* sums, float* __restrict outL, float* __restrict outR, int n, Vec4& peak);
    static void mixDryStretch(const Vec4* sums, float* __restrict outL, float* __restrict outR, int n, Vec4& peak);
    bool voicesStill() const;
    // The current shelf into lane 3 of the cascade's last vectors.
    static void writeShelfLanes(CabinetVoice& voice);

    // Control words and requests.
    tSlotWords m_aWords[kNumSlots];
    float m_fMasterGainWord;
    float m_fRateWord;
    int32_t m_iPeriodWord;
    float* m_pStorageWord;
    uint32_t m_uSlotRequests;   // bit s on/off, 8 + s filter, 16 + s shelf, 24 + s distance
    uint32_t m_uKernelRequests; // amp, room, resume, rate, meter reset
    int32_t m_iLearnMeasuring;

    // Audio side.
    float m_fRate;
    int32_t m_iPeriod;
    float m_fMinDelay;
    float m_fMasterGain;
    int32_t m_iActiveCount;
    tSlotState m_aSlots[kNumSlots];
    RampClock m_aRamp;
    MonoDelayLine m_aInputLine; // mono input history
    MonoDelayLine m_aRoomLineA;
    MonoDelayLine m_aRoomLineB;
    bool m_bRoomActive;
    bool m_bRoomWanted;
    int32_t m_aTapsA[4];
    int32_t m_aTapsB[4];
    float m_fLearnPeak;
    float m_fRawPeak;
    float m_fMasterShadow;
    float m_fShadowIncrement;
    alignas(16) float m_fWeightsA[4];
    alignas(16) float m_fWeightsB[4];
    Vec4 m_vRoomFeedback;
    Vec4 m_vRoomK1;
    Vec4 m_vRoomK2;
    Vec4 m_vRoomState1;
    Vec4 m_vRoomState2;
    alignas(16) float m_fOutputPeak[4]; // lanes 0 and 2 are read by the meters
    CabinetVoice m_aVoices[kNumSlots];
};

} // namespace QZ::DSP
