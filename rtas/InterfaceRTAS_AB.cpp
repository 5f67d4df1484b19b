/*
 * Connects the instrument's interface to the native process that hosts it. Session paths and log
 * lines are passed on to objects the process points to, with false or an empty string as the
 * answer when there is none. The audio block arrays are laid out from the process's stem formats,
 * or from channel counts when a format is not in the table. Before each block the clock is synced
 * to the host's transport, then clock events and host MIDI go into the event buffer, and the base
 * class prepares the block last.
 */
#include "rtas/InterfaceRTAS_AB.h"

#include "ab/src/AudioBlock_AB.h"
#include "ab/src/SyncedClock_AB.h"
#include "platform/hostlib/HostLibLV2.h"
#include "platform/hostlib/HostLog.h"
#include "platform/hostlib/SessionPaths.h"
#include "rtas/NativeProcessGroup_RTAS.h"
#include "rtas/NativeProcess_RTAS.h"

#include <algorithm>

namespace QZ::AB {

namespace {

struct tStemLayout {
    int32_t stem;
    uint32_t layout;
    uint32_t channels;
};
// Each row is stem format, channel layout, channel count: stem 3 means layout 5 with 4 channels.
constexpr tStemLayout kStemLayouts[] = {{0, 1, 1}, {1, 2, 2}, {2, 3, 3}, {3, 5, 4},
                                        {5, 6, 5}, {6, 7, 6}, {8, 8, 7}, {10, 9, 8}};

AudioBlock* emptyBlock(uint32_t channels, uint32_t layout)
{
    auto* block = new AudioBlock;
    block->setupEmpty(channels);
    block->setChannelLayout(static_cast<eChannelLayout>(uint8_t(layout)));
    return block;
}

} // namespace

InterfaceRTAS::InterfaceRTAS(uint32_t numInputChannels, uint32_t numOutputChannels)
    : InterfaceBase(numInputChannels, numOutputChannels)
    , m_pSyncedClock(std::make_unique<SyncedClock>(this, 120.0f))
{
    setClock(m_pSyncedClock.get());
}

InterfaceRTAS::~InterfaceRTAS()
{
    // The clock is a member and is freed before the base class destructor runs, so the base must
    // let go of its pointer here.
    setClock(nullptr);
}

namespace {

// Null both without a process and for a process without session paths, so callers need a single
// check.
const QZ::HOSTLIB::SessionPaths* sessionOf(const QZ::RTAS::NativeProcess* process)
{
    return process != nullptr ? process->m_pSessionPaths : nullptr;
}

} // namespace

bool InterfaceRTAS::hasSessionFolder() const
{
    const auto* session = sessionOf(m_pNativeProcess);
    return session != nullptr && session->canMakePaths();
}

std::string InterfaceRTAS::makePath(const std::string& name)
{
    const auto* session = sessionOf(m_pNativeProcess);
    return session != nullptr ? session->makePath(name) : std::string();
}

bool InterfaceRTAS::inHostSave() const
{
    const auto* session = sessionOf(m_pNativeProcess);
    return session != nullptr && session->currentCall() == QZ::HOSTLIB::SessionPaths::eCall::eSave;
}

bool InterfaceRTAS::inHostRestore() const
{
    const auto* session = sessionOf(m_pNativeProcess);
    return session != nullptr && session->currentCall() == QZ::HOSTLIB::SessionPaths::eCall::eRestore;
}

std::string InterfaceRTAS::abstractPath(const std::string& absolute)
{
    const auto* session = sessionOf(m_pNativeProcess);
    return session != nullptr ? session->abstractPath(absolute) : std::string();
}

std::string InterfaceRTAS::absolutePath(const std::string& abstract)
{
    const auto* session = sessionOf(m_pNativeProcess);
    return session != nullptr ? session->absolutePath(abstract) : std::string();
}

bool InterfaceRTAS::logToHost(eLogType type, const std::string& line)
{
    const QZ::HOSTLIB::HostLog* log = m_pNativeProcess != nullptr ? m_pNativeProcess->m_pHostLog : nullptr;
    // False also when there is no log to write to; a type other than eError goes out as a warning.
    return log != nullptr && log->write(type == eLogType::eError ? QZ::HOSTLIB::HostLog::eType::eError
                                                                 : QZ::HOSTLIB::HostLog::eType::eWarning,
                                        line);
}

// For a stem format outside the table the result is false and both outputs keep their old values,
// so the caller has to choose a fallback.
bool InterfaceRTAS::layoutOfStem(int32_t stem, uint32_t& layout, uint32_t& channels)
{
    for (const tStemLayout& s : kStemLayouts) {
        if (s.stem == stem) {
            layout = s.layout;
            channels = s.channels;
            return true;
        }
    }
    return false;
}

uint32_t InterfaceRTAS::layoutOfCount(uint32_t channels)
{
    static const uint8_t kLayouts[] = {0, 1, 2, 3, 5, 6, 7, 8, 9};
    // The channel count is the index: 4 channels give layout 5, as in the stem table, and 9 or
    // more give 255.
    return channels < std::size(kLayouts) ? kLayouts[channels] : 255;
}

void InterfaceRTAS::setupInputAudioBlocks(AudioBlockArray& array)
{
    if (m_pNativeProcess == nullptr) {
        InterfaceBase::setupInputAudioBlocks(array);
        return;
    }
    array.clear();
    array.setFrames(0);
    array.setSizedFrames(0);
    array.setFrameOffset(0);
    uint32_t layout = 0;
    uint32_t channels = 0;
    if (!layoutOfStem(m_pNativeProcess->getInputStemFormat(), layout, channels)) {
        // Without a known stem format the input count decides, a negative one taken as 0; the
        // input is still a single block.
        channels = uint32_t(std::max(0, m_pNativeProcess->getNumAudioInputs()));
        layout = layoutOfCount(channels);
    }
    array.append(emptyBlock(channels, layout));
}

void InterfaceRTAS::setupOutputAudioBlocks(AudioBlockArray& array)
{
    if (m_pNativeProcess == nullptr) {
        InterfaceBase::setupOutputAudioBlocks(array);
        return;
    }
    array.clear();
    array.setFrames(0);
    array.setSizedFrames(0);
    array.setFrameOffset(0);
    const uint32_t most = getNumOutputChannels();
    uint32_t layout = 0;
    uint32_t width = 0;
    if (layoutOfStem(m_pNativeProcess->getOutputStemFormat(), layout, width)) {
        // As many whole blocks of the stem's width as fit: 8 channels at width 2 make four blocks,
        // while 5 make two and leave one channel without a block. No width in the table is 0, so
        // the loop always advances.
        for (uint32_t used = 0; width <= most && used + width <= most; used += width)
            array.append(emptyBlock(width, layout));
    } else {
        // An unknown stem format gives each output channel a one-channel block of its own.
        for (uint32_t c = 0; c < most; ++c)
            array.append(emptyBlock(1, 1));
    }
}

void InterfaceRTAS::getInterfaceTimeInfo(TimeInfo& info)
{
    // Without a process the caller's record stays as it was passed in.
    if (m_pNativeProcess != nullptr)
        m_pNativeProcess->getTimeInfo(info);
}

void InterfaceRTAS::prepareProcessAudio(uint32_t frames)
{
    // The block's record is made of the host's transport alone: while the
    // serial says the host's record is the one read last, the block keeps it.
    const uint64_t serial = m_pNativeProcess != nullptr ? m_pNativeProcess->refreshTimeInfo() : 0;
    // Serial 0, which is also what a missing process gives, never counts as a match, so the record
    // is then read anew for each block.
    const TimeInfo& info = serial != 0 && serial == m_uBlockSerial ? keepBlockTimeInfo(serial) : readBlockTimeInfo(serial);
    m_uBlockSerial = serial;
    // A standing transport whose record the clock took already would leave
    // the clock as it is (only a playing one moves it from block to block):
    // the clock is this interface's alone, and the record's serial says it
    // is the same one.
    if (serial == 0 || serial != m_uClockSerial || (info.flags & TimeInfo::ePlaying) != 0) {
        m_pSyncedClock->syncTo(info, frames, false);
        m_uClockSerial = serial;
    }
    // Runs after the sync above, so the events come from the clock's position for this block.
    m_pSyncedClock->createEvents(getEventBuffer(), getEventFilter());
    HOSTLIB::MidiNode* node = m_pNativeProcess != nullptr ? m_pNativeProcess->getMidiNode() : nullptr;
    if (node != nullptr) {
        // Most blocks bring no MIDI.
        if ((getEventFilter() & eFilterHostMidi) != 0 && node->getCount() != 0)
            takeHostMidi(*node);
        // Done for each block, even when the filter kept the node's packets out or it held none.
        node->markTaken();
    }
    // The base class comes last and finds the clock's events and the host's MIDI already in the
    // buffer.
    InterfaceBase::prepareProcessAudio(frames);
}

void InterfaceRTAS::takeHostMidi(const HOSTLIB::MidiNode& node)
{
    for (uint32_t i = 0; i < node.getCount(); ++i) {
        const HOSTLIB::MidiPacket& packet = node.getBuffer()[i];
        // Status bytes 0xF0 to 0xFF match; a channel message such as 0x93 masks to 0x90 and goes
        // on.
        if ((packet.bytes[0] & 0xF0) == 0xF0)
            continue; // system messages stay with the host
        double position = packet.offset;
        // The clamp keeps the scaled offset within uint32_t, since converting a double outside
        // that range is undefined. The conversion drops the fraction: offset 101 at ratio 0.5
        // becomes 50.
        if (isEventPositionScaling())
            position = std::clamp(double(packet.offset) * getEventPositionRatio(), 0.0, 4294967295.0);
        getEventBuffer().insertMidiEvent(uint32_t(position), packet.bytes);
    }
}

void InterfaceRTAS::addAutomationEvent(uint32_t index, float value)
{
    // With automation filtered out the value is dropped, not kept for later.
    if ((getEventFilter() & eFilterAutomation) == 0)
        return;
    Event event(eEventAutomation);
    event.index = index;
    event.setDataFloat(value);
    addEvent(event);
}

std::string InterfaceRTAS::getMidiNodeName(int32_t index) const
{
    const std::string& product = QZ::RTAS::NativeProcessGroup::s_strProductName;
    // A single node bears the plain product name whatever the index; with several, index 0 gets
    // the suffix 1.
    return getNumMidiNodes() == 1 ? product : product + " " + std::to_string(index + 1);
}

} // namespace QZ::AB
