// The native process with the audio block: the render guards (mute, not
// ready, overload, busy, bypass) and the host's transport turned into the
// interface's time record.
#pragma once

#include "ab/src/BeatTickTime_AB.h"
#include "ab/src/TimeInfo_AB.h"
#include "platform/hostlib/HostLibLV2.h"
#include "rtas/NativeProcess_RTAS.h"

namespace QZ::RTAS {

class NativeRtasProcess : public NativeProcess {
public:
    void SetSampleRate(double rate) override;
    void renderAudio(float** inputs, float** outputs, int32_t frames) override;
    void getTimeInfo(QZ::AB::TimeInfo& info) override;
    uint64_t refreshTimeInfo() override;
    // Maps the signed 32-bit range onto min..max.
    static float LongControlToFloat(int32_t value, float min, float max);
    // Host ticks (four to a position unit, rounded half up) to a position.
    static void positionOfHostTicks(int64_t hostTicks, QZ::AB::BeatTickTime& out);

private:
    // True when the overload watch silenced this block.
    bool watchOverload(int32_t frames);
    // The watch where it is on and the host renders in real time.
    bool watchLoad(int32_t frames);
    static void silence(float** outputs, int32_t channels, int32_t frames);

    // The time record of a transport (what getTimeInfo writes of it).
    static QZ::AB::TimeInfo timeInfoOf(const HOSTLIB::HostTransport& t);
    static bool sameTransport(const HOSTLIB::HostTransport& a, const HOSTLIB::HostTransport& b);
    // The record of a transport that moved, with the next count. Out of
    // line, so that a standing transport's check saves no registers.
    [[gnu::noinline]] void remakeTimeInfo(const HOSTLIB::HostTransport& t);

    double m_dSampleRate = 44100.0;
    // The audio thread's: the transport the record was last made of. A host
    // that stands still hands the same one block after block.
    struct tTimeInfoMade {
        bool made = false;
        HOSTLIB::HostTransport transport;
        QZ::AB::TimeInfo info;
        uint64_t serial = 0; // the records made
    } m_aTimeInfoMade;
};

// The process factory of every effect type.
HOSTLIB::Process* NewQZASPProcess();

} // namespace QZ::RTAS
