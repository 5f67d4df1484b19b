/*
 * Links the tempo sync to the network. The socket thread runs recvUData, which shows each datagram
 * to the data listeners and queues it as a packet; tick then moves queued packets to the server
 * and walks the messages that are due through the message listeners. Outgoing messages are
 * composed into a sender's buffer first and reach the socket when tick calls sendUData, so nothing
 * composed leaves without ticks. The clock supplies the time tags and decides whether packets wait
 * for theirs. start opens the socket, after initialize has run, and without a socket tick does
 * nothing.
 */
#include "osc/TOSCPortManager_OSC.h"

#include "gp/src/Common/DebugTrace_GP.h"
#include "gp/src/Common/Registry_GP.h"
#include "osc/OSCClient_OSC.h"
#include "osc/OSCError_OSC.h"
#include "osc/OSCMessage_OSC.h"
#include "osc/OSCPacket_OSC.h"
#include "osc/TOSCLabel_OSC.h"
#include "osc/TUDPSocket_OSC.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <list>
#include <sstream>

namespace {

using QZ::GP::Registry;

constexpr auto kRead = Registry::eGetApplicationThenShared;
constexpr auto kWrite = Registry::eSetApplication;

// MIDI real-time status values sent as "/__REALTIME" arguments.
constexpr int kRealTimeStart = 250;
constexpr int kRealTimeContinue = 251;
constexpr int kRealTimeStop = 252;

// Keys count from 1: index 3 gives "OscTarget3".
std::string targetKey(int32_t index) { return "OscTarget" + std::to_string(index); }

} // namespace

TOSCPortManager::TOSCPortManager()
    : m_server(kServerCapacity), m_packetRing(kPacketRingSlots, nullptr), m_clock(this)
{
}

TOSCPortManager::~TOSCPortManager()
{
    delete m_pSocket.exchange(nullptr, std::memory_order_acq_rel); // ends the socket thread first
    OSC::TPacket* packet = nullptr;
    while (m_packetRing.take(packet))
        delete packet;
    std::free(m_pReceiveBuffer);
}

// --- Life cycle ----------------------------------------------------------------------

bool TOSCPortManager::initialize()
{
    bool result = TUDPSocket::initialize();
    if (result) {
        m_clock.initialize();
        m_localAddress.set("localhost", 0);
        m_pingTargets.assign(kPingTargetCount, TUDPAddress());
        // Broadcast on consecutive ports from kDefaultPort up, so one round of pings can reach
        // instances that listen on different ports.
        for (int32_t i = 0; i < kPingTargetCount; ++i)
            m_pingTargets[size_t(i)].set(TUDPAddress::eBroadcast, kDefaultPort + uint32_t(i));
        m_senders.clear();
        // A sender's place in this list is the eSendLevel value that getSender looks it up by; a
        // new level needs a new entry here.
        m_senders.push_back(std::make_unique<TOSCSender>(kSenderSlots, kSenderBufferSize));
        m_senders.push_back(std::make_unique<TOSCSender>(kSenderSlots, kSenderBufferSize));
        m_dataListeners.add(&TOSCPortManager::dataHandler, this);
        m_messageListeners.add(&TOSCPortManager::messageHandler, this);
        m_bInitialized = true;
    }
    // True means no usable stored identity; setIdent then derives one from m_localAddress, which
    // is why that is set above.
    if (readFromRegistry())
        setIdent("");
    return result;
}

bool TOSCPortManager::start()
{
    QZ::GP::DebugTrace::outputString("TOSCPortManager::start\n");
    if (getSocket() != nullptr)
        return true;
    if (!m_bInitialized && !initialize())
        return false;
    // The field is filled only after open succeeds; a failed socket is deleted here and leaves the
    // field null, so start can be called again.
    auto* socket = new TUDPSocket;
    TUDPAddress any;
    any.set(TUDPAddress::eAny, m_uPort);
    if (socket->open(&any, &TOSCPortManager::socketEventHandler, this) != 0) {
        delete socket;
        return false;
    }
    m_pSocket.store(socket, std::memory_order_release);
    return true;
}

void TOSCPortManager::stop()
{
    // The socket thread sees the field cleared before its socket goes.
    delete m_pSocket.exchange(nullptr, std::memory_order_acq_rel);
}

bool TOSCPortManager::release()
{
    flushToRegistry();
    return TUDPSocket::release();
}

void TOSCPortManager::setPingTarget(int32_t index, const TUDPAddress& address)
{
    if (index >= 0 && size_t(index) < m_pingTargets.size())
        m_pingTargets[size_t(index)] = address;
}

std::pair<uint32_t, uint32_t> TOSCPortManager::getPortRange() const
{
    if (m_pingTargets.empty())
        return {0, 0};
    return {m_pingTargets.front().getPort(), m_pingTargets.back().getPort()};
}

TOSCSender* TOSCPortManager::getSender(eSendLevel level)
{
    return size_t(level) < m_senders.size() ? m_senders[size_t(level)].get() : nullptr;
}

// --- Identity and preferences -----------------------------------------------------------

void TOSCPortManager::setIdent(const std::string& ident)
{
    if (!ident.empty()) {
        m_strIdent = ident;
        return;
    }
    // An empty name is replaced by m_strAppIdent and the last part of the local address: "App" and
    // a final 17 give "App-17". Without a dot rfind answers npos, npos + 1 is 0, and the whole
    // string is used.
    const std::string dotted = m_localAddress.getIPAddressString();
    m_strIdent = m_strAppIdent + "-" + dotted.substr(dotted.rfind('.') + 1);
}

bool TOSCPortManager::parseTarget(const std::string& value, std::string& identity, std::string& host, unsigned& port)
{
    // Cuts at the first and the last bar, so "Desk|studio|9000" gives Desk, studio and 9000, and
    // further bars stay in the host. A single bar is refused and leaves the outputs alone; a port
    // that is no number becomes 0.
    const size_t first = value.find('|');
    const size_t last = value.rfind('|');
    if (first == std::string::npos || first == last)
        return false;
    identity = value.substr(0, first);
    host = value.substr(first + 1, last - first - 1);
    port = unsigned(std::atoi(value.c_str() + last + 1));
    return true;
}

bool TOSCPortManager::readFromRegistry()
{
    std::string ident;
    int port = -1;
    Registry::get("OscLocalIdent", "", ident, kRead);
    Registry::get("OscLocalPort", -1, port, kRead);
    const bool noIdentity = ident.empty() || port == -1;
    if (!noIdentity) {
        setIdent(ident);
        m_uPort = uint32_t(port);
    }
    float offset = -1.0f;
    Registry::get("OscTimeOffset", -1.0f, offset, kRead);
    if (offset >= 0.0f)
        m_dClockSecondOffset = offset;
    for (int32_t i = 1; i <= kStoredTargets; ++i) {
        std::string value;
        Registry::get(targetKey(i).c_str(), "", value, kRead);
        std::string identity;
        std::string host;
        unsigned targetPort = 0;
        if (value.empty() || !parseTarget(value, identity, host, targetPort))
            continue;
        TUDPAddress address;
        address.set(host.c_str(), targetPort); // an unresolved host keeps port 0: never used
        m_portMap.addPort(identity, address);
    }
    std::string master;
    Registry::get("OscTimeMasterIdent", "", master, kRead);
    if (!master.empty())
        setClockMaster(m_portMap.findPortByName(master));
    // Read after the master, so state 1 makes the clock master even when setClockMaster has just
    // made it a slave.
    Registry::get("OscNetSyncState", 0, m_iNetSyncState, kRead);
    if (m_iNetSyncState == 1)
        m_clock.setStateMaster();
    return noIdentity;
}

void TOSCPortManager::flushToRegistry()
{
    Registry::set("OscLocalIdent", m_strIdent, kWrite);
    Registry::set("OscLocalPort", unsigned(m_uPort), kWrite);
    Registry::set("OscNetSyncState", m_iNetSyncState, kWrite);
    Registry::set("OscTimeOffset", float(m_dClockSecondOffset), kWrite);
    TOSCPort* master = getClockMaster();
    if (m_iNetSyncState == 2 && master != nullptr && master->isValid())
        Registry::set("OscTimeMasterIdent", master->getName(), kWrite);
    std::list<TOSCPort*> ports;
    m_portMap.getPorts(ports);
    auto next = ports.begin();
    // Rewrites the numbered keys in port order and in the form parseTarget splits. With two
    // complete ports, keys 1 and 2 are written and the rest up to kStoredTargets are removed;
    // ports beyond that number are not stored.
    for (int32_t i = 1; i <= kStoredTargets; ++i) {
        if (next == ports.end()) {
            Registry::remove(targetKey(i).c_str(), kWrite);
            continue;
        }
        TOSCPort* port = *next++;
        const TUDPAddress address = port->getAddress();
        if (!address.isComplete())
            continue; // its key keeps the value it had
        Registry::set(targetKey(i).c_str(),
                      port->getName() + "|" + address.getIPAddressString() + "|" + std::to_string(address.getPort()),
                      kWrite);
    }
}

void TOSCPortManager::setClockMaster(TOSCPort* port)
{
    // The port is stored before the state changes, because a slave clock asks getClockMaster for
    // the port to query and to check replies against.
    m_pClockMaster.store(port, std::memory_order_release);
    if (port != nullptr)
        m_clock.setStateSlave();
    else
        m_clock.setStateOff();
}

// --- Tick -----------------------------------------------------------------------------------

void TOSCPortManager::tick(uint32_t frames, double sampleRate)
{
    TUDPSocket* socket = getSocket();
    if (socket == nullptr)
        return;
    try {
        // exchange clears the flag as it reads it, so several requests between two ticks go out as
        // one message, with the tempo the clock has now. These messages are composed before the
        // clock ticks and carry the local time of the previous block.
        if (m_bTempoToSend.exchange(false))
            broadcastControl(eLevelControl, "/__BPM", float(m_clock.getTempo()));
        if (m_bStopToSend.exchange(false))
            broadcastControl(eLevelControl, "/__REALTIME", float(kRealTimeStop));
        if (m_bContinueToSend.exchange(false))
            broadcastControl(eLevelControl, "/__REALTIME", float(kRealTimeContinue));
        if (m_bStartToSend.exchange(false))
            broadcastControl(eLevelControl, "/__REALTIME", float(kRealTimeStart));
        m_clock.tick(frames, sampleRate);
        // Comes after the composing above, so the controls can leave in this same tick; answers
        // composed while dispatching wait for the next one.
        sendUData();
        OSC::TPacket* packet = nullptr;
        while (m_packetRing.take(packet))
            m_server.putPacket(packet);
        dispatchDueMessages();
    } catch (...) {
        // A failed tick ends quietly; the next one starts afresh.
    }
}

void TOSCPortManager::sendUData()
{
    TUDPSocket* socket = getSocket();
    for (auto& sender : m_senders)
        sender->sendData(socket);
}

bool TOSCPortManager::clockShared() const
{
    const TOSCClock::eState state = m_clock.getState();
    // A jump clears synced, so a slave drops out of the shared time until a later measurement is
    // accepted for steering.
    return state == TOSCClock::eMaster || (state == TOSCClock::eSlave && m_clock.getInfo()->synced);
}

unsigned long long TOSCPortManager::dueTime() const
{
    // Without a shared time base every packet is due at once; with one, a
    // packet waits until the shared clock reaches its time tag.
    if (!clockShared())
        return OSC::kTimeTagLatest;
    // The sender adds its offset to the tag and this side adds its own to the clock. With 0.05 s
    // on both, a control composed at 12.00 is tagged 12.05 and comes due here when the local time
    // is 12.00.
    return OSC::secondsToTime(m_dClockSecondOffset + m_clock.getLocalSeconds());
}

void TOSCPortManager::dispatchDueMessages()
{
    const unsigned long long now = dueTime();
    while (OSC::TPacket* packet = m_server.getPacket(now)) {
        // Deletes the packet on every way out, also when a listener throws something the inner
        // catch does not take and tick ends the round.
        const std::unique_ptr<OSC::TPacket> owned(packet);
        OSC::TMessage message;
        while (packet->getNextMessage(message)) {
            try {
                m_messageListeners.walk(&message);
            } catch (const OSC::TError&) {
                // A malformed argument drops that message only.
            }
        }
    }
}

// --- Receiving ------------------------------------------------------------------------------

void TOSCPortManager::socketEventHandler(void* manager) { static_cast<TOSCPortManager*>(manager)->recvUData(); }

bool TOSCPortManager::dataHandler(void* manager, tDataListenerData& data)
{
    return static_cast<TOSCPortManager*>(manager)->m_clock.handleSlaveRequest(data.address, data.data, data.length);
}

bool TOSCPortManager::messageHandler(void* manager, const OSC::TMessage* message)
{
    return static_cast<TOSCPortManager*>(manager)->handleMessage(message);
}

void TOSCPortManager::discardWaiting(TUDPSocket* socket)
{
    char scrap[1];
    while (socket->recv(scrap, sizeof scrap, nullptr) >= 0) {
    }
}

void TOSCPortManager::recvUData()
{
    try {
        for (;;) {
            TUDPSocket* socket = getSocket();
            if (socket == nullptr)
                break;
            if (!isActive()) {
                // Nothing is taken in while inactive; what waits is dropped,
                // or the socket thread would wake again at once.
                discardWaiting(socket);
                break;
            }
            if (m_pReceiveBuffer == nullptr) {
                m_pReceiveBuffer = static_cast<char*>(std::malloc(kReceiveBufferSize));
                if (m_pReceiveBuffer == nullptr)
                    return;
            }
            TUDPAddress sender;
            const long length = socket->recv(m_pReceiveBuffer, kReceiveBufferSize, &sender);
            if (length < 0)
                break;
            if (char* shrunk = static_cast<char*>(std::realloc(m_pReceiveBuffer, size_t(length > 0 ? length : 1))))
                m_pReceiveBuffer = shrunk;
            tDataListenerData data{sender, m_pReceiveBuffer, uint32_t(length)};
            // Called here, on the socket thread, so that a time request is answered without
            // waiting for a tick. Listeners may use the bytes only during the call, for the packet
            // below takes the buffer.
            m_dataListeners.walk(data);
            if (m_packetRing.getFreeSlots() == 0)
                continue; // dropped: the buffer serves the next datagram
            // The packet takes the buffer, with std::free to release it. The member is cleared
            // only after that, so if the allocation throws, the buffer is still freed at the end
            // of this method.
            m_packetRing.writeSlot() = new OSC::TPacket(&std::free, m_pReceiveBuffer, (unsigned long)length, sender);
            m_pReceiveBuffer = nullptr;
            m_packetRing.commitWrite();
        }
    } catch (...) {
        // Ends this pass of the receive loop.
    }
    std::free(m_pReceiveBuffer);
    m_pReceiveBuffer = nullptr;
}

// True means the message is used up and the walk ends. A read that throws OSC::TError is caught in
// dispatchDueMessages, which goes on with the next message.
bool TOSCPortManager::handleMessage(const OSC::TMessage* message)
{
    const char* address = message->getAddress();
    if (address == nullptr)
        return false;
    OSC::TArgStream args = message->getArgs();
    if (std::strcmp(address, "/__PING") == 0) {
        answerPing(*message);
        return true;
    }
    if (std::strcmp(address, "/__PONG") == 0) {
        if (!args.hasArguments())
            return true;
        const std::string identity = args.readString();
        const TUDPAddress& sender = message->getSender();
        if (sender.getAddress() == m_localAddress.getAddress() && sender.getPort() == m_uPort)
            return true; // our own answer
        m_portMap.addPort(identity, sender);
        return true;
    }
    if (std::strcmp(address, "/__BPM") == 0) {
        if (!args.hasArguments())
            return true;
        m_clock.setTempo(args.readNumber());
        m_bTempoReceived = true;
        return true;
    }
    if (std::strcmp(address, "/__REALTIME") == 0) {
        if (!args.hasArguments())
            return false;
        const int code = args.peekTag() == 'i' ? int(args.readInt()) : int(args.readFloat());
        return handleRealTimeMessage(code);
    }
    return false;
}

bool TOSCPortManager::handleRealTimeMessage(int code)
{
    // Transport messages act in these two states only. Every path answers false, so later
    // listeners see the message too.
    if (m_iNetSyncState != 2 && m_iNetSyncState != 4)
        return false;
    switch (code) {
    case kRealTimeStart:
        m_bStartReceived = true;
        // Starts below zero by the offset: at 120 bpm and 0.05 s, the position begins at -0.1
        // beats.
        m_clock.startClock(m_dClockSecondOffset);
        break;
    case kRealTimeContinue:
        m_bContinueReceived = true;
        m_clock.continueClock();
        break;
    case kRealTimeStop:
        m_bStopReceived = true;
        m_clock.stopClock();
        break;
    default:
        break;
    }
    return false;
}

void TOSCPortManager::answerPing(const OSC::TMessage& message)
{
    const TUDPAddress& sender = message.getSender();
    if (!sender.isComplete())
        return;
    compose(eLevelControl, sender, false, 0, "/__PONG", 1,
            [this](OSC::TClient& client) { client.appendString(m_strIdent.c_str()); });
}

// --- Sending ----------------------------------------------------------------------------------

template <class Fill>
void TOSCPortManager::compose(eSendLevel level, const TUDPAddress& to, bool bundle, unsigned long long timeTag,
                              const char* address, unsigned long count, Fill fill)
{
    // Reserves a buffer, builds one message in it and commits it with its length. Without a free
    // buffer the message is dropped and the caller is not told. count goes to openMessage before
    // fill runs, so it must equal the number of arguments fill appends.
    TOSCSender* sender = getSender(level);
    char* buffer = sender != nullptr ? sender->openBuffer(to) : nullptr;
    if (buffer == nullptr)
        return;
    OSC::TClient client(buffer, sender->getBufferSize());
    if (bundle)
        client.initBundle(timeTag);
    else
        client.initMessage();
    client.openMessage(address, count);
    fill(client);
    client.closeMessage();
    // A message that did not fit its buffer is not sent; the reserved buffer
    // stays free for the next one.
    if (const unsigned long length = client.getLength())
        sender->closeBuffer(uint32_t(length));
}

template <class Each> void TOSCPortManager::forEachValidPort(Each each)
{
    std::list<TOSCPort*> ports;
    m_portMap.getPorts(ports);
    for (TOSCPort* port : ports)
        each(port);
}

unsigned long long TOSCPortManager::controlTime() const
{
    if (!clockShared())
        return OSC::kTimeTagImmediately;
    return OSC::secondsToTime(m_dClockSecondOffset + m_clock.getLocalSeconds());
}

unsigned long long TOSCPortManager::getSendTime(double delay) const
{
    if (!clockShared())
        return OSC::kTimeTagImmediately;
    const TOSCClock& clock = m_clock;
    // A slave being steered runs faster or slower than its block length; half that deviation
    // stretches the delay. A correction of 0.0004 on a 0.01 s block is 4 percent, so the factor is
    // 1.02 and a delay of 0.5 s becomes 0.51. The duration test avoids a division by zero.
    double factor = 1.0;
    if (clock.getState() == TOSCClock::eSlave && clock.getBlockDuration() > 0.0)
        factor = 1.0 + 0.5 * (clock.getCorrection() / clock.getBlockDuration());
    return OSC::secondsToTime(factor * delay + m_dClockSecondOffset + clock.getLocalSeconds());
}

void TOSCPortManager::sendControl(eSendLevel level, TOSCPort* port, const char* address, float value)
{
    if (!isActive() || port == nullptr || !port->isValid())
        return;
    compose(level, port->getAddress(), true, controlTime(), address, 1,
            [value](OSC::TClient& client) { client.appendFloat(value); });
}

void TOSCPortManager::broadcastControl(eSendLevel level, const char* address, float value)
{
    forEachValidPort([&](TOSCPort* port) { sendControl(level, port, address, value); });
}

void TOSCPortManager::sendMidiEvent(eSendLevel level, TOSCPort* port, const char* address, float a, float b, float c)
{
    if (!isActive() || port == nullptr || !port->isValid())
        return;
    compose(level, port->getAddress(), true, controlTime(), address, 3, [a, b, c](OSC::TClient& client) {
        client.appendFloat(a);
        client.appendFloat(b);
        client.appendFloat(c);
    });
}

void TOSCPortManager::sendModulEvent(eSendLevel level, TOSCPort* port, const char* address, double delay, int count,
                                     const float* values)
{
    // A count of 0 may come with null values and sends a message without arguments.
    if (!isActive() || count < 0 || (count > 0 && values == nullptr))
        return;
    auto sendTo = [&](TOSCPort* target) {
        if (target == nullptr || !target->isValid())
            return;
        compose(level, target->getAddress(), true, getSendTime(delay), address, (unsigned long)count,
                [count, values](OSC::TClient& client) {
                    for (int i = 0; i < count; ++i)
                        client.appendFloat(values[i]);
                });
    };
    if (port != nullptr)
        sendTo(port);
    else
        forEachValidPort(sendTo);
}

bool TOSCPortManager::IsSymbol(std::string word)
{
    // A letter anywhere makes a symbol, and so does a word with no digit at all. "-3.5" is a
    // number; "on", "-", the empty word and also "1e3" are symbols.
    bool digit = false;
    for (char c : word) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isdigit(u))
            digit = true;
        else if (std::isalnum(u))
            return true;
    }
    return !digit;
}

void TOSCPortManager::sendArbitraryEvent(eSendLevel level, TOSCPort* port, const std::string& text, double delay)
{
    if (text.empty() || !isActive())
        return;
    // Words end at every white-space character: two in a row give an empty word.
    std::vector<std::string> words(1);
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            words.emplace_back();
        else
            words.back() += c;
    }
    // The first word becomes the address and the rest the arguments: "note 60 on" sends /note with
    // 60.0 and the string "on". A leading space makes the first word empty, and the address is
    // then just "/".
    TOSCLabel label;
    label.setLabel(words.front().c_str());
    auto fill = [&words](OSC::TClient& client) {
        for (size_t i = 1; i < words.size(); ++i) {
            if (IsSymbol(words[i])) {
                client.appendString(words[i].c_str());
                continue;
            }
            // Reads the leading number only: "3/4" gives 3. A word with digits that does not begin
            // as a number, such as "(5", gives 0.
            std::istringstream in(words[i]);
            float value = 0.0f;
            if (!(in >> value))
                value = 0.0f;
            client.appendFloat(value);
        }
    };
    auto sendTo = [&](TOSCPort* target, double targetDelay) {
        if (target == nullptr || !target->isValid())
            return;
        compose(level, target->getAddress(), true, getSendTime(targetDelay), label.get(), words.size() - 1, fill);
    };
    // The delay applies to a named port only; when all ports are addressed, each gets 0.0.
    if (port != nullptr)
        sendTo(port, delay);
    else
        forEachValidPort([&](TOSCPort* target) { sendTo(target, 0.0); });
}

void TOSCPortManager::sendPing()
{
    if (!isActive())
        return;
    // Pings go through a level of their own, so they do not take buffers from the controls. Other
    // instances that answer with "/__PONG" are added to the port map by handleMessage.
    for (const TUDPAddress& target : m_pingTargets)
        if (target.isComplete())
            compose(eLevelPing, target, false, 0, "/__PING", 0, [](OSC::TClient&) {});
}

void TOSCPortManager::sendTempo(double bpm)
{
    // Tempo before flag: tick reads the clock's tempo once it has seen the flag.
    m_clock.setTempo(bpm);
    m_bTempoToSend = true;
}

void TOSCPortManager::sendClockStart()
{
    // Starts the local beat at 0 with no offset; the message itself waits for the next tick.
    m_clock.startClock(0.0);
    m_bStartToSend = true;
}

void TOSCPortManager::sendClockStop()
{
    m_clock.stopClock();
    m_bStopToSend = true;
}

void TOSCPortManager::sendClockContinue()
{
    m_clock.continueClock();
    m_bContinueToSend = true;
}
