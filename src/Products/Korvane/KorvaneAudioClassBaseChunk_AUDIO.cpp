// The audio class's state chunk: the tag "KVwithVN" and the version, then
// the sections of the rack and real-time control (the Database's), the
// preset manager, the user interface and the fixed components, then the
// controller set-up (the scheme and the fixed components' assignments, so
// that a reopened session answers to the controllers learned in it) and the
// banks with unsaved edits (kept with the session, since an editor closing
// inside a host cannot ask about them). A chunk saved before these joined it
// ends after the fixed components; the controllers then stay as the files
// set them and the banks as their files hold them.
#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/SettingsFiles_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

#include <memory>
#include <typeinfo>
#include <vector>

namespace QZ::VANE::AUDIO {

namespace {

// A first word above this was written in the other byte order: the sections
// of an old chunk begin with a small count or version.
constexpr uint32_t kLargestOwnOrderWord = 0xFFFF;

// Clears a chunk flag however the scope ends.
class ChunkFlag {
public:
    explicit ChunkFlag(bool& flag) : m_rFlag(flag) { m_rFlag = true; }
    ~ChunkFlag() { m_rFlag = false; }
    ChunkFlag(const ChunkFlag&) = delete;
    ChunkFlag& operator=(const ChunkFlag&) = delete;

private:
    bool& m_rFlag;
};

// The UI section into the database's UI part, or skipped without one.
void loadUISectionOf(DB::Database& database, QZ::GP::Stream& stream)
{
    if (DB::UIDatabaseBase* ui = database.getUIDatabase()) {
        ui->load(stream);
        return;
    }
    DB::ChunkBlockRead skipped(&stream);
    skipped.endBlockRead();
}

// The sections behind the header, up to the fixed components, in their
// order, into database (and the bank manager when there is one). A damaged
// section throws.
void loadSections(DB::Database& database, QZ::PM::MGR::BankManager* banks, QZ::GP::Stream& stream)
{
    database.load(stream);
    if (banks != nullptr)
        banks->setChunk(stream);
    loadUISectionOf(database, stream);
    database.getSoundDatabase()->getRack()->restoreFixComponents(stream);
}

// Whether a chunk block begins at the stream's position (the sections that
// follow the fixed components are blocks; an older chunk ends before them).
bool blockFollows(QZ::GP::Stream& stream)
{
    QZ::GP::IStorage* storage = stream.getStorage();
    if (storage == nullptr || storage->getRemaining() < DB::ChunkBlock::kHeaderSize)
        return false;
    const int64_t at = storage->getPos();
    const uint32_t magic = stream.readU32();
    storage->seek(at, QZ::GP::IStorage::eFromBegin);
    return stream.isOk() && magic == DB::ChunkBlock::kMagic;
}

void skipBlock(QZ::GP::Stream& stream)
{
    DB::ChunkBlockRead skipped(&stream);
    skipped.endBlockRead();
}

// The controller set-up, when the chunk has one: into database, or skipped
// without real-time control.
void loadControllerSetupOf(DB::Database& database, QZ::GP::Stream& stream)
{
    if (!blockFollows(stream))
        return;
    if (DB::RealTimeControlDB* control = database.getRealTimeControlDB())
        control->getRemoteControlDB().loadControllerSetup(stream);
    else
        skipBlock(stream);
}

// The sections behind the fixed components: the controller set-up (read
// first, or skipped when it was read first) and the unsaved banks.
void loadTrailer(DB::Database& database, QZ::PM::MGR::BankManager* banks, QZ::GP::Stream& stream,
                 bool controllersToo)
{
    if (controllersToo)
        loadControllerSetupOf(database, stream);
    else if (blockFollows(stream))
        skipBlock(stream);
    if (!blockFollows(stream))
        return;
    if (banks != nullptr)
        banks->setUnsavedBanksChunk(stream);
    else
        skipBlock(stream);
}

// The bank manager's selection (none without a bank manager), to be put back
// after a load that failed part-way.
struct BankSelection {
    explicit BankSelection(const QZ::PM::MGR::BankManager* banks)
        : place(banks != nullptr ? banks->getSelectedBankNumber() : -1),
          slot(banks != nullptr && banks->getSelectedBank() != nullptr ? banks->getSelectedBank()->getSelectedPresetNumber()
                                                                       : -1)
    {
    }
    // Puts the selection back as it was (no slot selected included), without
    // an undo step: a refused state is no edit of the user's.
    void restore(QZ::PM::MGR::BankManager* banks) const
    {
        if (banks == nullptr)
            return;
        int previous = place;
        banks->exchangeSelectedPlace(previous);
        if (QZ::PM::MGR::PresetCollection* bank = banks->getSelectedBank())
            bank->selectedSlot() = slot;
    }
    int place;
    int slot;
};

// Sends the instance's edit-buffer traffic to the staging database for the
// time of a trial.
class PresetTarget {
public:
    PresetTarget(KorvaneAudioClassBase& instance, DB::Database& staging) : m_aInstance(instance)
    {
        m_aInstance.setPresetTarget(&staging);
    }
    ~PresetTarget() { m_aInstance.setPresetTarget(nullptr); }
    PresetTarget(const PresetTarget&) = delete;
    PresetTarget& operator=(const PresetTarget&) = delete;

private:
    KorvaneAudioClassBase& m_aInstance;
};

} // namespace

void KorvaneAudioClassBase::startGetChunk(QZ::GP::Stream& stream)
{
    m_bWritingChunk = true;
    stream.setByteOrder(QZ::GP::Endian::eLittleEndian);
    for (char c : kChunkTag)
        stream.writeU8(static_cast<uint8_t>(c));
    stream.writeU32(kChunkVersion);
}

void KorvaneAudioClassBase::finishGetChunk(QZ::GP::Stream&)
{
    m_bWritingChunk = false;
}

bool KorvaneAudioClassBase::getChunk(QZ::GP::Stream& stream)
{
    if (m_pDatabase == nullptr)
        return false;
    const ChunkFlag writing(m_bWritingChunk);
    try {
        startGetChunk(stream);
        m_pDatabase->save(stream);
        if (QZ::PM::MGR::BankManager* banks = getBankManager())
            banks->getChunk(stream);
        saveUISection(stream);
        if (!m_pDatabase->getSoundDatabase()->getRack()->saveFixComponents(stream))
            return false;
        if (DB::RealTimeControlDB* control = m_pDatabase->getRealTimeControlDB()) {
            control->getRemoteControlDB().saveControllerSetup(stream);
        } else {
            DB::ChunkBlockWrite none(&stream, 0); // in its place: the blocks behind keep theirs
            none.endBlockWrite();
        }
        if (QZ::PM::MGR::BankManager* banks = getBankManager())
            banks->getUnsavedBanksChunk(stream);
    } catch (...) {
        return false;
    }
    finishGetChunk(stream);
    return stream.isOk();
}

void KorvaneAudioClassBase::startSetChunk(QZ::GP::Stream& stream)
{
    m_bReadingChunk = true;
    const QZ::GP::Endian::eByteOrder order = stream.getByteOrder();
    QZ::GP::IStorage* storage = stream.getStorage();
    const int64_t start = storage != nullptr ? storage->getPos() : -1;
    stream.setByteOrder(QZ::GP::Endian::eLittleEndian);
    bool tagged = true;
    for (char c : kChunkTag)
        tagged = stream.readU8() == static_cast<uint8_t>(c) && tagged;
    if (tagged && stream.isOk()) {
        m_iCurrentChunkVersion = static_cast<int32_t>(stream.readU32());
        return;
    }
    // An old chunk without the header: its first word tells the byte order.
    m_iCurrentChunkVersion = 0;
    if (storage == nullptr)
        return;
    storage->seek(start, QZ::GP::IStorage::eFromBegin);
    stream.setByteOrder(order);
    if (stream.readU32() > kLargestOwnOrderWord) {
        stream.setByteOrder(order == QZ::GP::Endian::eLittleEndian ? QZ::GP::Endian::eBigEndian
                                                                   : QZ::GP::Endian::eLittleEndian);
    }
    storage->seek(start, QZ::GP::IStorage::eFromBegin);
}

void KorvaneAudioClassBase::finishSetChunk(QZ::GP::Stream&)
{
    m_bReadingChunk = false;
}

namespace {

// Where a stream stands (position, status, byte order), to read a chunk a
// second time from there.
class StreamMark {
public:
    explicit StreamMark(QZ::GP::Stream& stream)
        : m_rStream(stream)
        , m_pStorage(stream.getStorage())
        , m_iStart(m_pStorage != nullptr ? m_pStorage->getPos() : -1)
        , m_eStatus(m_pStorage != nullptr ? m_pStorage->getStatus() : QZ::GP::IStorage::eClosed)
        , m_eOrder(stream.getByteOrder())
    {
    }
    bool isValid() const { return m_iStart >= 0; }
    void rewind() const
    {
        m_pStorage->setStatus(m_eStatus);
        m_pStorage->seek(m_iStart, QZ::GP::IStorage::eFromBegin);
        m_rStream.setByteOrder(m_eOrder);
    }

private:
    QZ::GP::Stream& m_rStream;
    QZ::GP::IStorage* m_pStorage;
    int64_t m_iStart;
    QZ::GP::IStorage::eStatus m_eStatus;
    QZ::GP::Endian::eByteOrder m_eOrder;
};

// Opens and closes the outer block of every section whose layout is the
// product's own (the rack, the controllers, the bank manager's section with
// the sound it holds, the user interface), without reading what is inside: a
// chunk whose blocks do not nest where their headers say is refused before
// any trial load. Stops, answering true, at the first section a stand-in
// part writes its own way, and at a bank manager's section of an older
// layout.
bool outerBlocksAreWhole(KorvaneAudioClassBase& instance, DB::Database& database, QZ::GP::Stream& stream)
{
    auto skipBlock = [&stream] { DB::ChunkBlockRead(&stream).endBlockRead(); };
    // The Database's sections; false where a stand-in writes its own way.
    auto skipDatabaseSections = [&] {
        if (database.getSoundDatabase()->getRack()->areFixComponentsPresent())
            skipBlock();
        if (DB::RealTimeControlDB* control = database.getRealTimeControlDB()) {
            if (typeid(*control) != typeid(DB::RealTimeControlDB))
                return false;
            stream.readS32(); // the section's version
            skipBlock();
        }
        return true;
    };
    using QZ::PM::MGR::BankManager;
    try {
        instance.startSetChunk(stream);
        if (!skipDatabaseSections() || !stream.isOk())
            return stream.isOk();
        if (BankManager* banks = instance.getBankManager()) {
            if (typeid(*banks) != typeid(BankManager))
                return stream.isOk();
            // No section (0) and a version the manager does not know (only
            // its version word is read) are followed by the user interface's
            // block; the older layouts are left to the full read.
            const int32_t version = BankManager::skipSectionHead(stream);
            if (version >= 1 && version < BankManager::kChunkVersion)
                return stream.isOk();
            if (version == BankManager::kChunkVersion) {
                // The sound, then the section's end position.
                if (!skipDatabaseSections() || !stream.isOk())
                    return stream.isOk();
                if (!BankManager::skipSectionTail(stream))
                    return false;
            }
        }
        // What the checked blocks hold must lie within the chunk.
        DB::UIDatabaseBase* ui = database.getUIDatabase();
        if (!stream.isOk() || (ui != nullptr && typeid(*ui) != typeid(DB::UIDatabaseBase)))
            return stream.isOk();
        skipBlock();
        return stream.isOk();
    } catch (const DB::ChunkBlockError&) {
        return false;
    }
}

// Runs load on staging (a new, empty database of the instance's kind) and
// puts the stream back where it was. True when load finished without a throw.
// The staging database reads and writes none of the user's settings files.
template <typename Load>
bool loadsInStaging(DB::Database& staging, float sampleRate, QZ::GP::Stream& stream, Load load)
{
    const StreamMark mark(stream);
    const DB::SettingsFiles::Detached detached;
    bool loaded = false;
    try {
        staging.setSampleRate(sampleRate);
        staging.init();
        load();
        loaded = true;
    } catch (...) {
    }
    staging.deInit();
    mark.rewind();
    return loaded;
}

// Reads the chunk from the stream's position into staging. The bank
// manager's section is a trial read: its sound goes to staging, and nothing
// of the manager changes. True when every section loaded; trailer then
// holds the position of the sections behind the fixed components.
bool loadsWhole(KorvaneAudioClassBase& instance, DB::Database& staging, float sampleRate, QZ::GP::Stream& stream,
                int64_t& trailer)
{
    return loadsInStaging(staging, sampleRate, stream, [&] {
        const PresetTarget target(instance, staging);
        const QZ::PM::MGR::BankManager::TrialRead trial(instance.getBankManager());
        instance.startSetChunk(stream);
        loadSections(staging, instance.getBankManager(), stream);
        trailer = stream.getStorage()->getPos();
        loadTrailer(staging, instance.getBankManager(), stream, true);
    });
}

// Reads the controller set-up at trailer, then puts the stream back.
void loadControllerSetupAt(DB::Database& database, QZ::GP::Stream& stream, int64_t trailer)
{
    QZ::GP::IStorage* storage = stream.getStorage();
    const int64_t back = storage->getPos();
    storage->seek(trailer, QZ::GP::IStorage::eFromBegin);
    loadControllerSetupOf(database, stream);
    storage->seek(back, QZ::GP::IStorage::eFromBegin);
}

} // namespace

bool KorvaneAudioClassBase::setChunk(QZ::GP::Stream& stream)
{
    if (m_pDatabase == nullptr)
        return false;
    const ChunkFlag reading(m_bReadingChunk);
    // A chunk is read whole into a staging database first: one that a
    // section refuses leaves the user's rack, controllers and fixed
    // components as they were. Only a chunk that loads there loads here.
    const StreamMark mark(stream);
    if (!mark.isValid())
        return false; // a chunk that cannot be read twice is not taken
    const bool whole = outerBlocksAreWhole(*this, *m_pDatabase, stream);
    mark.rewind();
    if (!whole)
        return false;
    std::unique_ptr<DB::Database> staging(newDatabase());
    int64_t trailer = -1;
    if (!loadsWhole(*this, *staging, m_pDatabase->getSampleRate(), stream, trailer))
        return false;
    staging.reset();
    QZ::PM::MGR::BankManager* banks = getBankManager();
    const BankSelection selection(banks);
    try {
        // One restore is one "load" step: the rack's load and the preset
        // manager's load of the same sound fold into this transaction.
        const QZ::PM::TransactionHelper transaction(m_pDatabase->getSoundDatabase()->getRack(), "load");
        startSetChunk(stream);
        // The controllers first: the sound's modulations and assignments
        // name the pedals of the session's scheme.
        loadControllerSetupAt(*m_pDatabase, stream, trailer);
        loadSections(*m_pDatabase, banks, stream);
        loadTrailer(*m_pDatabase, banks, stream, false);
    } catch (...) {
        // Reached only when the staging load and this one differ; the load's
        // undo step is closed by its scope, and the bank selection goes back.
        selection.restore(banks);
        return false;
    }
    finishSetChunk(stream);
    return true;
}

bool KorvaneAudioClassBase::canReadPresetChunk(QZ::GP::Stream& stream)
{
    if (m_pDatabase == nullptr)
        return true;
    std::unique_ptr<DB::Database> staging(newDatabase());
    return loadsInStaging(*staging, m_pDatabase->getSampleRate(), stream, [&] { staging->load(stream); });
}

void KorvaneAudioClassBase::saveUISection(QZ::GP::Stream& stream)
{
    if (DB::UIDatabaseBase* ui = m_pDatabase->getUIDatabase()) {
        ui->save(stream);
        return;
    }
    DB::ChunkBlockWrite empty(&stream, DB::UIDatabaseBase::kSectionVersion);
    empty.endBlockWrite();
}

void KorvaneAudioClassBase::loadUISection(QZ::GP::Stream& stream)
{
    loadUISectionOf(*m_pDatabase, stream);
}

bool KorvaneAudioClassBase::getChunk(QZ::GP::MemoryStream& stream, bool)
{
    const auto mainThread = holdMainThread();
    return getChunk(static_cast<QZ::GP::Stream&>(stream));
}

bool KorvaneAudioClassBase::setChunk(QZ::GP::MemoryStream& stream, bool)
{
    const auto mainThread = holdMainThread();
    if (!setChunk(static_cast<QZ::GP::Stream&>(stream)))
        return false;
    QZ::PM::MGR::BankManager* banks = getBankManager();
    if (QZ::PM::MGR::PresetCollection* bank = banks != nullptr ? banks->getSelectedBank() : nullptr) {
        m_iLastProgram = bank->getSelectedPresetNumber();
        m_iLastBank = banks->getSelectedBankNumber();
    }
    return true;
}

} // namespace QZ::VANE::AUDIO
