// The clock of the tempo-sync service. It counts local time from the audio
// blocks it is ticked with and a beat position at a tempo; as master it
// answers time requests, as slave it asks the master once a second and
// steers its local time to the master's: offsets within the lock window by
// a proportional-integral rate correction, larger ones by a jump.
//
// Clock packets are 24 bytes: "#time", NUL, the mode byte (1 request, 0
// reply), a reserved 0, time A and time B as big-endian 32.32 times.
#pragma once

#include "gp/src/Common/Timer_GP.h"
#include "osc/TRingBuffer_OSC.h"
#include "osc/TUDPAddress_OSC.h"

#include <atomic>
#include <cstdint>
#include <memory>

class TOSCPortManager;
class TUDPSocket;

class TOSCClock {
public:
    enum eState : int32_t { eOff = 0, eMaster = 1, eSlave = 2 };
    enum tMode : uint8_t { eMasterReply = 0, eSlaveRequest = 1 };
    static constexpr uint32_t kPacketSize = 24;

    // The six bytes "#time" and NUL that begin every clock packet.
    struct TIsTimePacket {
        char bytes[6] = {'#', 't', 'i', 'm', 'e', '\0'};
        bool matches(const char* data) const;
    };

    struct tInfo {
        double offset = 0;  // smoothed offset of the master's clock against ours (s)
        bool synced = false;
        double delay = 0;   // smoothed one-way delay (s)
        std::atomic<bool> activity{false}; // set from the socket threads
        int32_t jumped = 0; // 1 after a measurement that set the local time outright
    };

    struct tTimeInfo {
        double slaveSent = 0;     // time A of the reply
        double masterTime = 0;    // time B of the reply
        double slaveReceived = 0; // our local time when the reply arrived
    };

    explicit TOSCClock(TOSCPortManager* manager);
    ~TOSCClock();
    TOSCClock(const TOSCClock&) = delete;
    TOSCClock& operator=(const TOSCClock&) = delete;

    // Creates and opens the clock's own socket (any free port) when there is none.
    bool initialize();
    // Once per audio block, on the holder's thread.
    void tick(uint32_t frames, double sampleRate);

    void setStateOff();
    void setStateMaster();
    void setStateSlave();
    eState getState() const { return eState(m_iState.load(std::memory_order_acquire)); }

    double getTempo() const { return m_dTempo; }
    void setTempo(double bpm) { m_dTempo = bpm; }
    bool isRunning() const { return m_bRunning; }
    void startClock(double offsetSeconds);
    void stopClock() { m_bRunning = false; }
    void continueClock() { m_bRunning = true; }
    double getTempoPosition() const { return m_dPosition; }
    void setTempoPosition(double beats) { m_dPosition = beats; }
    double getTempoPhase() const;

    const tInfo* getInfo() const { return &m_info; }
    double getNetworkDelay() const { return m_info.delay; }
    // Answers the activity flag and clears it.
    bool getNetworkActivity();
    void updateInfo(double offset, double delay);

    uint64_t getLocalTime(double seconds) const;
    uint64_t getRemoteTime(double seconds) const;
    double getLocalSeconds() const { return m_dLocalTime.load(std::memory_order_acquire); }
    double getBlockDuration() const { return m_dBlockDuration; }
    double getCorrection() const { return m_dCorrection; }
    double getIntegral() const { return m_dIntegral; }
    TUDPSocket* getSocket() const { return m_pSocket.get(); }

    long sendPacket(const TUDPAddress& destination, tMode mode, uint64_t timeA, uint64_t timeB);
    // Master side, on the manager's socket thread: answers a request.
    // False when the datagram is no clock packet.
    bool handleSlaveRequest(const TUDPAddress& sender, const char* bytes, uint32_t length);
    // Slave side, on the clock socket's thread: takes waiting replies.
    void handleMasterReply();
    // The datagrams handleMasterReply has read, whatever they held
    // (read-only, any thread).
    uint64_t getDatagramsRead() const { return m_uDatagramsRead.load(std::memory_order_acquire); }
    static void socketEventHandler(void* clock);
    // The reply side's producer (one thread): queues a measurement for the
    // next slave tick; false when 63 already wait.
    bool postMeasurement(const tTimeInfo& measurement);

    static constexpr double kLockWindow = 0.1;
    static constexpr double kIntegralGain = 0.1;
    static constexpr double kGain = 1.0;
    static constexpr double kRequestInterval = 1.0;
    static constexpr int32_t kUnansweredLimit = 5;

private:
    void reset();
    void slaveTick(uint32_t frames, double sampleRate);
    // Evaluates one reply; true when it set the local time outright.
    bool measure(const tTimeInfo& m, bool& requestNow);
    bool isFromMaster(const TUDPAddress& sender) const;
    void sendRequestIfDue(bool requestNow);
    void setLocalTime(double seconds) { m_dLocalTime.store(seconds, std::memory_order_release); }

    TOSCPortManager* m_pManager;
    std::atomic<int32_t> m_iState{eOff};
    TIsTimePacket m_tag;
    double m_dTempo = 0;
    bool m_bRunning = false;
    double m_dPosition = 0;
    uint64_t m_uFrameCount = 0;
    double m_dSampleRate = 0;
    std::atomic<double> m_dLocalTime{0};
    tInfo m_info;
    std::unique_ptr<TUDPSocket> m_pSocket;
    TRingBuffer<tTimeInfo> m_measurements;
    char m_receiveBuffer[kPacketSize] = {};
    char m_sendBuffer[kPacketSize] = {};
    double m_dIntegral = 0;
    double m_dBlockDuration = 0;
    double m_dCorrection = 0;
    QZ::GP::Timer m_requestTimer;
    uint64_t m_uLastRequestTicks = 0;
    double m_dLastHalfEcho = 0.02;
    int32_t m_iUnanswered = 0;
    std::atomic<uint64_t> m_uDatagramsRead{0}; // the clock socket's thread counts
};
