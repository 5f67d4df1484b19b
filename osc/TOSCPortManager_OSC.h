// The network tempo-sync service: shares tempo and transport ("/__BPM",
// "/__REALTIME") with other instances and applications on the local
// network, discovers peers ("/__PING" answered by "/__PONG" with the peer's
// identity) and keeps a common clock with a master through its clock.
//
// Its holder creates it, calls initialize and start, tick once per audio
// block, and finally stop and release. The socket thread receives datagrams
// into a lock-free ring; the tick sends what the send levels hold, queues
// the received packets by time tag and hands the messages that are due to
// the message listeners (handleMessage is one). Nothing is sent or read
// while the holder keeps `active` false.
#pragma once

#include "osc/OSCServer_OSC.h"
#include "osc/TListenerList_OSC.h"
#include "osc/TOSCClock_OSC.h"
#include "osc/TOSCPortMap_OSC.h"
#include "osc/TOSCSender_OSC.h"
#include "osc/TRingBuffer_OSC.h"
#include "osc/TUDPAddress_OSC.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OSC {
class TClient;
class TMessage;
class TPacket;
} // namespace OSC
class TUDPSocket;

class TOSCPortManager {
public:
    enum eSendLevel : int32_t { eLevelControl = 0, eLevelPing = 1 };

    struct tDataListenerData {
        TUDPAddress address;
        const char* data = nullptr;
        uint32_t length = 0;
    };

    static constexpr uint32_t kDefaultPort = 10000;
    static constexpr int32_t kPingTargetCount = 16;
    static constexpr uint32_t kSenderSlots = 128;
    static constexpr uint32_t kSenderBufferSize = 256;
    static constexpr unsigned long kServerCapacity = 512;
    static constexpr unsigned long kPacketRingSlots = 256;
    static constexpr uint32_t kReceiveBufferSize = 4096;
    static constexpr int32_t kStoredTargets = 8;

    TOSCPortManager();
    ~TOSCPortManager();
    TOSCPortManager(const TOSCPortManager&) = delete;
    TOSCPortManager& operator=(const TOSCPortManager&) = delete;

    // --- Life cycle ---------------------------------------------------------
    bool initialize();
    bool start();
    void stop();
    bool release();
    bool readFromRegistry();
    void flushToRegistry();
    // Once per audio block on the holder's thread.
    void tick(uint32_t frames, double sampleRate);

    // --- Settings -------------------------------------------------------------
    const std::string& getIdent() const { return m_strIdent; }
    // An empty text sets the default: appIdent, "-" and the last byte of this
    // machine's address.
    void setIdent(const std::string& ident);
    void setAppIdent(const std::string& appIdent) { m_strAppIdent = appIdent; }
    uint32_t getPort() const { return m_uPort; }
    void setPort(uint32_t port) { m_uPort = port; }
    std::pair<uint32_t, uint32_t> getPortRange() const;
    void setClockSecondOffset(double seconds) { m_dClockSecondOffset = seconds > 0.0 ? seconds : 0.0; }
    double getClockSecondOffset() const { return m_dClockSecondOffset; }
    void setClockMaster(TOSCPort* port);
    TOSCPort* getClockMaster() const { return m_pClockMaster.load(std::memory_order_acquire); }
    int32_t getNetSyncState() const { return m_iNetSyncState; }
    // Written by the holder (under its own lock), read here without one.
    void setActive(bool active) { m_bActive.store(active, std::memory_order_release); }
    bool isActive() const { return m_bActive.load(std::memory_order_acquire); }
    bool isInitialized() const { return m_bInitialized; }
    const TUDPAddress& getLocalAddress() const { return m_localAddress; }
    // Replaces ping target i (0 .. 15); the broadcast targets of initialize
    // otherwise.
    void setPingTarget(int32_t index, const TUDPAddress& address);

    // --- Sending ---------------------------------------------------------------
    void sendTempo(double bpm);
    void sendClockStart();
    void sendClockStop();
    void sendClockContinue();
    void sendPing();
    void sendControl(eSendLevel level, TOSCPort* port, const char* address, float value);
    void broadcastControl(eSendLevel level, const char* address, float value);
    void sendMidiEvent(eSendLevel level, TOSCPort* port, const char* address, float a, float b, float c);
    void sendModulEvent(eSendLevel level, TOSCPort* port, const char* address, double delay, int count,
                        const float* values);
    void sendArbitraryEvent(eSendLevel level, TOSCPort* port, const std::string& text, double delay);
    unsigned long long getSendTime(double delay) const;
    static bool IsSymbol(std::string word);

    // --- Receiving -------------------------------------------------------------
    // True when the message was consumed; raises OSC::TParseError for a
    // malformed argument.
    bool handleMessage(const OSC::TMessage* message);
    bool handleRealTimeMessage(int code);

    // A stored target "identity|host|port": false (nothing read past the
    // text) without two '|'.
    static bool parseTarget(const std::string& value, std::string& identity, std::string& host, unsigned& port);

    // --- Parts -----------------------------------------------------------------
    TOSCClock& getClock() { return m_clock; }
    TOSCPortMap& getPortMap() { return m_portMap; }
    TOSCSender* getSender(eSendLevel level);
    TUDPSocket* getSocket() const { return m_pSocket.load(std::memory_order_acquire); }
    TListenerList<tDataListenerData&>& getDataListeners() { return m_dataListeners; }
    TListenerList<const OSC::TMessage*>& getMessageListeners() { return m_messageListeners; }
    size_t getQueuedPacketCount() const { return m_server.size(); }

    // The four flags the service sets and never clears.
    bool wasTempoReceived() const { return m_bTempoReceived; }
    bool wasStartReceived() const { return m_bStartReceived; }
    bool wasStopReceived() const { return m_bStopReceived; }
    bool wasContinueReceived() const { return m_bContinueReceived; }

private:
    static bool dataHandler(void* manager, tDataListenerData& data);
    static bool messageHandler(void* manager, const OSC::TMessage* message);
    static void socketEventHandler(void* manager);
    void recvUData();
    static void discardWaiting(TUDPSocket* socket);
    void sendUData();
    void dispatchDueMessages();
    unsigned long long dueTime() const;
    unsigned long long controlTime() const;
    bool clockShared() const;

    // Composes one message into a free buffer of the level addressed to
    // `to` and publishes it; a message that does not fit is dropped.
    template <class Fill>
    void compose(eSendLevel level, const TUDPAddress& to, bool bundle, unsigned long long timeTag,
                 const char* address, unsigned long count, Fill fill);
    template <class Each> void forEachValidPort(Each each);
    void answerPing(const OSC::TMessage& message);

    std::string m_strIdent;
    std::string m_strAppIdent = "Generic";
    uint32_t m_uPort = kDefaultPort;
    TUDPAddress m_localAddress;
    std::atomic<TUDPSocket*> m_pSocket{nullptr};
    bool m_bInitialized = false;
    std::atomic<bool> m_bActive{false};
    OSC::TServer m_server;
    TRingBuffer<OSC::TPacket*> m_packetRing;
    std::vector<std::unique_ptr<TOSCSender>> m_senders;
    TOSCPortMap m_portMap;
    std::vector<TUDPAddress> m_pingTargets;
    TListenerList<tDataListenerData&> m_dataListeners;
    TListenerList<const OSC::TMessage*> m_messageListeners;
    TOSCClock m_clock;
    double m_dClockSecondOffset = 0;
    std::atomic<TOSCPort*> m_pClockMaster{nullptr};
    std::atomic<bool> m_bTempoToSend{false};
    std::atomic<bool> m_bTempoReceived{false};
    std::atomic<bool> m_bStartToSend{false};
    std::atomic<bool> m_bStartReceived{false};
    std::atomic<bool> m_bStopToSend{false};
    std::atomic<bool> m_bStopReceived{false};
    std::atomic<bool> m_bContinueToSend{false};
    std::atomic<bool> m_bContinueReceived{false};
    int32_t m_iNetSyncState = 0;
    char* m_pReceiveBuffer = nullptr; // socket thread only
};
