// The audio class's state chunk: the tag "KVwithVN" and the version, then
// the sections of the rack and real-time control (the Database's), the
// preset manager, the user interface and the fixed components.
#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"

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

bool KorvaneAudioClassBase::setChunk(QZ::GP::Stream& stream)
{
    if (m_pDatabase == nullptr)
        return false;
    const ChunkFlag reading(m_bReadingChunk);
    try {
        startSetChunk(stream);
        m_pDatabase->load(stream);
        if (QZ::PM::MGR::BankManager* banks = getBankManager())
            banks->setChunk(stream);
        loadUISection(stream);
        m_pDatabase->getSoundDatabase()->getRack()->restoreFixComponents(stream);
    } catch (...) {
        // A damaged chunk never reaches the host: the load's undo step is
        // closed by its scope, and what loaded stays.
        return false;
    }
    finishSetChunk(stream);
    return true;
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
    if (DB::UIDatabaseBase* ui = m_pDatabase->getUIDatabase()) {
        ui->load(stream);
        return;
    }
    DB::ChunkBlockRead skipped(&stream);
    skipped.endBlockRead();
}

bool KorvaneAudioClassBase::getChunk(QZ::GP::MemoryStream& stream, bool)
{
    return getChunk(static_cast<QZ::GP::Stream&>(stream));
}

bool KorvaneAudioClassBase::setChunk(QZ::GP::MemoryStream& stream, bool)
{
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
