// The application side of the USB foot controller Stompdesk 2, one per
// Database (plug-in instance). It is a client of the process-wide controller
// (XHL::KV2Control): switch and pedal changes become Stompdesk2Events for the
// instance's audio class, assigned parameters are touched and released for
// host automation, pedals go through three process-wide calibrators, the
// built-in pedal is smoothed at control rate, and an update pass every 50 ms
// (its queue on the process's workers, woken by the process's clock) keeps
// the device's LEDs and preset display in step with the assignments and the
// selected preset.
//
// Threads: the controller's polling thread (switchChanged, pedalChanged),
// the update pass (onTimer), the audio thread (onControlRate and through
// it control 9), and GUI or host threads (the component's parameters,
// init, deInit, calibration). Values shared between them are atomics; the
// audio thread neither allocates nor calls the host: its events go straight
// to the audio class and its touches are done by the update pass.
#pragma once

#include "gp/src/Common/CriticalSection_GP.h"
#include "gp/src/Common/ThreadPool_GP.h"
#include "xhl/src/XHLCallback_XHL.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace QZ::XHL {
class KV2Control;
}
namespace QZ::VANE::AUDIO {
class AudioClassLink;
}
namespace QZ::VANE::DB {
class Database;
}

namespace QZ::VANE::COMP {

class ParameterBase;

class Stompdesk2Interface : public QZ::XHL::XHLCallback {
public:
    enum Stompdesk2Controls {
        eSwitch1 = 0,
        eKickDown = 6,
        eExternalPedal1 = 7,
        eExternalPedal2 = 8,
        ePedal = 9,
        ePresetDisplay = 10,
        eNumControls = 11
    };
    static constexpr int kTouchPasses = 10;
    static constexpr int kPassMs = 50;
    static constexpr int kDisconnectedMs = 1000;
    static constexpr const char* kCalibrationText =
        "This feature calibrates your pedals: Please press the \nStompdesk 2 pedal (and external pedals if "
        "connected) all the way \nup and down, then click \"OK\".";

    // A pedal's seen travel and the mapping to 0..1 with 3 % insets.
    class Calibrator {
    public:
        Calibrator() { reset(); }
        void reset()
        {
            m_fMin.store(10000.0f);
            m_fMax.store(-10000.0f);
        }
        float getCalibratedValue(float raw);
        void doCalibration(bool on);
        bool isCalibrating() const { return m_bCalibrating.load(); }
        float getMin() const { return m_fMin.load(); }
        float getMax() const { return m_fMax.load(); }
        void set(float min, float max)
        {
            m_fMin.store(min);
            m_fMax.store(max);
        }
        // Keys "AutoCalibrate" + name + "Min" / "Max".
        void saveToRegistry(const char* name) const;
        void loadFromRegistry(const char* name);

    private:
        std::atomic<float> m_fMin;
        std::atomic<float> m_fMax;
        std::atomic<bool> m_bCalibrating{false};
    };

    // The database, when given, supplies the assignments (real-time control)
    // and host automation.
    explicit Stompdesk2Interface(DB::Database* database = nullptr);
    virtual ~Stompdesk2Interface();
    Stompdesk2Interface(const Stompdesk2Interface&) = delete;
    Stompdesk2Interface& operator=(const Stompdesk2Interface&) = delete;

    virtual void init();
    virtual void deInit();
    bool isInitialised() const { return m_bInitialised; }
    virtual void setEventReceiver(QZ::VANE::AUDIO::AudioClassLink* receiver);
    // Control rate = rate / 128 and the smoother's decay.
    virtual void setSampleRate(float sampleRate);
    // The rack's real control period (frames); the control rate follows it.
    void setControlPeriod(int frames);
    // Audio thread, once per control period after the modulation matrix.
    virtual void onControlRate();

    int getNumControls() const { return eNumControls; }
    int getControlID(int i) const { return i; }
    bool isConnected() const { return true; }
    float getControlValue(int control) const;
    float getDisplay(int control) const;
    void setDisplay(int control, float v);
    void sendToHardware(int control, float v);
    static bool isEqual(float a, float b) { return b - 0.005f <= a && a <= b + 0.005f; }
    // The input path of every change (device, smoother, parameters).
    void onHardwareStateChanged(int control, float v);
    void setPedalValue(float v) { onHardwareStateChanged(ePedal, v); }
    void sendEvent(int control, float v);
    ParameterBase* getParameterForControl(int control) const;
    void touch(int control);
    void unTouch(int control);
    void setActive(bool active);
    bool isActive() const;
    unsigned long getHandle() const { return m_uHandle; }
    static bool getStompdeskDefaultActive();
    // Starts the pedal calibration and shows its message; the calibration
    // runs until endCalibration (the user's OK).
    static void doCalibration();
    static void endCalibration();
    static void resetCalibrators();
    void resetMembers();
    // One update pass: touches and releases for host automation, the
    // device's LEDs and display. Every 50 ms, every second while no
    // controller is connected.
    void onTimer();
    // Whether foot-controller input is not yet wholly handled: input the
    // controller's polling thread has not yet handed over, or a change it
    // handed over whose event no control period has taken yet or, while the
    // controller is connected, that no update pass has followed since (the
    // LEDs and the display). Any thread but the audio thread; no lock.
    bool isWorkInProgress() const;

    // XHL callbacks.
    void switchChanged(unsigned long handle, int switchIndex, bool pressed) override;
    void pedalChanged(unsigned long handle, int pedalIndex, float value) override;
    void connectionChanged(bool connected) override;
    void newActiveCallbackHandle(unsigned long handle) override;

    static Calibrator& getCalibrator(int pedalIndex);
    static QZ::XHL::KV2Control* getController() { return s_pKV2C; }
    static int getInstanceCount() { return s_iInstanceCount.load(); }
    float getControlRate() const { return m_fControlRate; }
    int getTouchCountdown(int control) const;

private:
    // The input path; from the audio thread the event goes straight to the
    // audio class and the touch is left to the update thread.
    void changeControl(int control, float v, bool audioThread);
    void updateControl(int control);

    std::array<std::atomic<float>, eNumControls> m_aControlValues{};
    std::array<std::atomic<float>, eNumControls> m_aDisplayValues{};
    bool m_bInitialised = false;
    std::atomic<QZ::VANE::AUDIO::AudioClassLink*> m_pReceiver{nullptr};
    DB::Database* m_pDatabase;
    std::unique_ptr<QZ::GP::WorkQueue> m_pUpdate; // from init to deInit
    int m_iPassPeriod = kPassMs; // the update passes' own
    QZ::GP::CriticalSection m_lock;
    unsigned long m_uHandle = 0;
    std::atomic<float> m_fPedalTarget{0.0f};
    double m_dCoefficient = 0.0;
    double m_dSmoothed = 0.0;
    float m_fControlRate = 1.0f;
    float m_fSampleRate = 0.0f;
    int m_iControlPeriod = 128;
    float m_fSpeed = 0.0f;
    float m_fDecay = 0.0f;
    float m_fLastReported = 0.0f;
    std::array<std::atomic<int32_t>, eNumControls> m_aTouchCountdowns{};
    // Touches asked for by the audio thread, done by the update pass.
    std::array<std::atomic<bool>, eNumControls> m_aTouchRequests{};
    // Set by the first control period: the audio class has finished its
    // start-up (its preset manager included) before its audio runs.
    std::atomic<bool> m_bAudioRunning{false};
    // Changes from other threads than the audio thread (changeControl), the
    // count a control period saw (the audio thread's), the count whose
    // events a control period has taken (the queue is drained right after
    // the period's onControlRate, so the next period publishes it), and the
    // taken count an update pass began with.
    std::atomic<uint32_t> m_uChanges{0};
    uint32_t m_uChangesSeen = 0;
    std::atomic<uint32_t> m_uChangesTaken{0};
    std::atomic<uint32_t> m_uChangesPassed{0};

    static QZ::XHL::KV2Control* s_pKV2C;
    static std::atomic<int32_t> s_iInstanceCount;
    static Calibrator s_aInternalPedalCalibrator;
    static Calibrator s_aExternalPedal1Calibrator;
    static Calibrator s_aExternalPedal2Calibrator;
};

} // namespace QZ::VANE::COMP
