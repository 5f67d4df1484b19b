/*
 * Holds what the engine has for the user interface while there may be no window: a waiting view
 * state, a mark for a changed preset name, and a process-wide queue of messages. Without a window,
 * load keeps the section's content with block ends counted from zero; save shifts them to their
 * new place in the stream, or loadPendingViewState hands them to a window once.
 * updatePresetDisplay only sets an atomic flag, which postEventHandler later takes and turns into
 * a call to the host. Messages from every instance enter one locked queue and leave it oldest
 * first.
 */
#include "src/database/UIDatabaseBase_DB.h"

#include "ab/src/InterfaceBase_AB.h"
#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Common/Message_GP.h"
#include "gp/src/Common/Registry_GP.h"
#include "src/Products/Korvane/TargetInfo_DB.h"
#include "src/database/AudioClassLink_AUDIO.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/Database_DB.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <mutex>
#include <set>

namespace QZ::VANE::DB {

namespace {

// The queue of texts for the user: shared by every instance in the process
// and filled from many threads, so every access holds its lock.
struct tMessageQueue {
    std::mutex m_aLock;
    std::list<std::string> m_aTexts;
};

tMessageQueue& messagesToShow()
{
    static tMessageQueue s_aQueue;
    return s_aQueue;
}

bool readSwitchPreference(const char* key)
{
    using QZ::GP::Registry;
    // Stays 1 when the registry is not initialised, so a switch counts as on then, just as when no
    // value is stored.
    unsigned int value = 1;
    if (Registry::isInitialised())
        Registry::get(key, 1u, value, Registry::eGetApplicationThenShared);
    return value != 0;
}

} // namespace

UIDatabaseBase::~UIDatabaseBase() = default;

// ---- the UI section

namespace {

// Moves the end positions of the blocks that lie one after another in bytes
// from coordinates where the first byte stands at from to those where it
// stands at to. Stops at the first bytes that are no block header: a damaged
// copy then fails where it is read, as it would have in its section.
void moveBlockEnds(std::vector<uint8_t>& bytes, QZ::GP::Endian::eByteOrder order, int64_t from, int64_t to)
{
    // The stream works on the vector's own memory, so the end positions are rewritten in place.
    QZ::GP::MemoryStream memory;
    memory.init(QZ::GP::IStorage::eReadWrite, bytes.data(), bytes.size());
    memory.setByteOrder(order);
    constexpr int64_t kEndField = ChunkBlock::kHeaderSize - 4;
    int64_t offset = 0;
    while (offset + ChunkBlock::kHeaderSize <= int64_t(bytes.size())) {
        memory.getStorage()->seek(offset, QZ::GP::IStorage::eFromBegin);
        const uint32_t magic = memory.readU32();
        if (magic != ChunkBlock::kMagic && magic != ChunkBlock::kMagicLegacy)
            return;
        memory.getStorage()->seek(offset + kEndField, QZ::GP::IStorage::eFromBegin);
        // Offset of the next block within bytes. With from 100 and to 0, a stored end of 140 gives
        // 40, and 40 is written back; a later call with from 0 and to 200 turns that 40 into 240.
        const int64_t next = int64_t(memory.readS32()) - from;
        // Each step must move forward and stay inside the bytes; moving forward is also what makes
        // the loop end.
        if (next <= offset || next > int64_t(bytes.size()))
            return;
        memory.getStorage()->seek(offset + kEndField, QZ::GP::IStorage::eFromBegin);
        memory.writeS32(int32_t(next + to));
        offset = next;
    }
}

} // namespace

void UIDatabaseBase::save(QZ::GP::Stream& stream)
{
    ChunkBlockWrite block(&stream, kSectionVersion);
    // A kept state in the other byte order is left out, since its raw bytes would not match the
    // stream; the section is then empty.
    if (hasFormManager()) {
        saveViewState(stream);
    } else if (hasPendingViewState() && stream.getByteOrder() == m_ePendingByteOrder) {
        // A copy is shifted, so the kept state stays counted from zero and can be saved again at
        // another position.
        std::vector<uint8_t> copy = m_aPendingViewState;
        moveBlockEnds(copy, m_ePendingByteOrder, 0, block.getStartPos());
        stream.writeRaw(copy.data(), copy.size());
    }
    block.endBlockWrite();
}

void UIDatabaseBase::load(QZ::GP::Stream& stream)
{
    // An older waiting state is dropped first, even if the new section turns out empty or damaged.
    m_aPendingViewState.clear();
    ChunkBlockRead block(&stream);
    // A section saved while no window was open is empty: the window keeps
    // its view state.
    if (!block.isEmpty()) {
        if (hasFormManager())
            loadViewState(stream);
        else
            keepPendingViewState(stream, block);
    }
    block.endBlockRead();
}

void UIDatabaseBase::keepPendingViewState(QZ::GP::Stream& stream, const ChunkBlock& block)
{
    const int64_t size = block.getEndPos() - block.getStartPos();
    // A negative count is taken as unknown: the size test is then skipped and a short read is
    // caught below.
    const int64_t remaining = stream.getStorage()->getRemaining();
    if (size <= 0 || (remaining >= 0 && remaining < size))
        return; // a damaged section: its close reports it
    std::vector<uint8_t> copy(size_t(size), 0);
    if (stream.readRaw(copy.data(), copy.size()) != copy.size())
        return;
    moveBlockEnds(copy, stream.getByteOrder(), block.getStartPos(), 0);
    m_aPendingViewState = std::move(copy);
    m_ePendingByteOrder = stream.getByteOrder();
}

void UIDatabaseBase::loadPendingViewState()
{
    if (!hasPendingViewState() || !hasFormManager())
        return;
    // Taken out before loading, so the state counts as used even if loadViewState throws.
    std::vector<uint8_t> bytes = std::move(m_aPendingViewState);
    m_aPendingViewState.clear();
    QZ::GP::MemoryStream memory;
    memory.init(QZ::GP::IStorage::eRead, bytes.data(), bytes.size());
    memory.setByteOrder(m_ePendingByteOrder);
    try {
        loadViewState(memory);
    } catch (const ChunkBlockError&) {
        // A damaged copy leaves the window as it is.
    }
}

void UIDatabaseBase::saveViewState(QZ::GP::Stream&) {}
void UIDatabaseBase::loadViewState(QZ::GP::Stream&) {}

// ---- notifications

void UIDatabaseBase::updatePresetDisplay()
{
    m_bPresetNameChanged.store(true, std::memory_order_release);
}

void UIDatabaseBase::postEventHandler(uint32_t)
{
    // The exchange takes and clears the mark in one step: several marks between two events give
    // one report, and a mark set during the report waits for the next event.
    if (m_bPresetNameChanged.exchange(false, std::memory_order_acq_rel))
        doPresetNameChangedCall();
}

void UIDatabaseBase::doPresetNameChangedCall()
{
    // The mark is already cleared here, so a report that finds no host or no selected bank is
    // dropped, not repeated.
    Database* database = getDatabasePtr();
    AUDIO::AudioClassLink* audioClass = database != nullptr ? database->getIInstrument() : nullptr;
    QZ::AB::InterfaceBase* host = audioClass != nullptr ? audioClass->getHostInterface() : nullptr;
    QZ::PM::MGR::BankManager* banks = database != nullptr ? database->getBankManager() : nullptr;
    QZ::PM::MGR::PresetCollection* bank = banks != nullptr ? banks->getSelectedBank() : nullptr;
    if (host != nullptr && bank != nullptr)
        host->onProgramNameChange(bank->getSelectedPresetNumber());
}

// ---- the window

bool UIDatabaseBase::chooseFolder(const char*, const std::string&, tChosenName) { return false; }

bool UIDatabaseBase::chooseFileToSave(const char*, QZ::GP::FileTypeHandle, const std::string&, tChosenName)
{
    return false;
}

void UIDatabaseBase::disableRackComponent(unsigned long) {}

// ---- preferences

bool UIDatabaseBase::getHintVisibility() const
{
    return readSwitchPreference(kShowTooltipsKey);
}

void UIDatabaseBase::switchHintVisibility()
{
    using QZ::GP::Registry;
    // Negates the value in effect but stores it for the application alone: with nothing stored,
    // the default 1 gives 0, and the next call gives 1.
    if (Registry::isInitialised())
        Registry::set(kShowTooltipsKey, getHintVisibility() ? 0u : 1u, Registry::eSetApplication);
}

bool UIDatabaseBase::getModulationVisualization() const
{
    return readSwitchPreference(kModulationVisualizationKey);
}

// ---- messages

void UIDatabaseBase::showMessage(const char* text)
{
    if (text == nullptr)
        return;
    if (TargetInfo::isStandalone()) {
        QZ::GP::Message::show(text, QZ::GP::Message::eOK, QZ::GP::Message::eButtonNone);
        return;
    }
    tMessageQueue& queue = messagesToShow();
    std::lock_guard<std::mutex> lock(queue.m_aLock);
    queue.m_aTexts.emplace_back(text);
}

void UIDatabaseBase::tellUser(Database* database, const std::string& text, QZ::AB::SessionFiles::eLogType type)
{
    showMessage(text.c_str());
    // The log gets a single line, so line breaks become spaces; showMessage has already received
    // the text with its breaks.
    std::string line = "Korvane: " + text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    if (QZ::AB::SessionFiles* host = database != nullptr ? database->getSessionFiles() : nullptr)
        host->logToHost(type, line);
    const UIDatabaseBase* ui = database != nullptr ? database->getUIDatabase() : nullptr;
    if (ui == nullptr || !ui->hasOpenWindow())
        std::fprintf(stderr, "%s\n", line.c_str());
}

void UIDatabaseBase::tellUserOnce(Database* database, const std::string& text, QZ::AB::SessionFiles::eLogType type)
{
    static std::mutex s_aToldLock;
    static std::set<std::string> s_aTold;
    {
        // The lock covers only the set and is released before tellUser, which may show a message
        // box. The text alone is the key, so the same text with another type or database is not
        // told again.
        std::lock_guard<std::mutex> lock(s_aToldLock);
        if (!s_aTold.insert(text).second)
            return;
    }
    tellUser(database, text, type);
}

bool UIDatabaseBase::getMessageToShow(std::string& text)
{
    tMessageQueue& queue = messagesToShow();
    std::lock_guard<std::mutex> lock(queue.m_aLock);
    if (queue.m_aTexts.empty())
        return false;
    text = std::move(queue.m_aTexts.front());
    queue.m_aTexts.pop_front();
    return true;
}

float UIDatabaseBase::convertAmpToMeter(float amplitude)
{
    // The negated test also turns a NaN into 0.
    if (!(amplitude > 0.0f))
        return 0.0f;
    // An amplitude of 0.25 gives 0.5; an amplitude of 4 gives 2, which is limited to 1.
    return std::min(std::sqrt(amplitude), 1.0f);
}

} // namespace QZ::VANE::DB
