// The controller scheme file of the abstract event layer.
//
// Layout (byte order little-endian): the version word (written -1 first and
// patched to 4 once everything else is written, so an interrupted write is
// never read), then six chunk blocks: pedals, a reserved empty block,
// preset selectors, bank selectors, preset numbers, bank numbers. A list
// block holds its entry count as its only counted item, then the pairs
// (key, value) as raw 4-byte words. Version 2 stored every key and value as
// a counted item instead.
//
// A file is parsed whole before anything changes: a block whose pairs would
// run past its end, or any other damage, rejects the file and leaves the
// layer as it was.
#include "src/database/AELayer_DB.h"

#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileStream_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

#include <utility>
#include <vector>

namespace QZ::VANE::DB {

using QZ::GP::CriticalSectionLocker;

namespace {

constexpr const char* kSchemeLoadFailed = "Sorry, the Controller preferences could not be loaded.";
constexpr const char* kSchemeSaveCaption = "Save controller assignments...";
// The version written before the real one, so a broken write reads as unknown.
constexpr int32_t kSchemeIncomplete = -1;
constexpr int64_t kPairSize = 8;

using tPairs = std::vector<std::pair<uint32_t, uint32_t>>;

// Every block of a scheme, read but not yet applied.
struct tSchemeContents {
    tPairs m_aPedals;
    tPairs m_aPresets;
    tPairs m_aBanks;
    tPairs m_aPresetValues;
    tPairs m_aBankValues;
};

// The stored 4-byte word of a key or value.
template <int tag>
uint32_t wordOf(AUDIO::EventFingerprint<tag> fingerprint)
{
    return fingerprint.getValue();
}
uint32_t wordOf(int32_t number)
{
    return static_cast<uint32_t>(number);
}

template <class Map>
void writeSchemeBlock(const Map& entries, QZ::GP::Stream& stream)
{
    ChunkBlockWrite block(&stream, 1);
    block << static_cast<int32_t>(entries.size());
    for (const auto& [key, value] : entries) {
        const auto words = std::pair{wordOf(key), wordOf(value)};
        stream.writeRaw(&words.first, 4);
        stream.writeRaw(&words.second, 4);
    }
    block.endBlockWrite();
}

// One list block. Throws ChunkBlockError when the block is damaged or its
// pairs would run past its end.
tPairs readSchemeBlock(QZ::GP::Stream& stream, uint32_t version)
{
    ChunkBlockRead block(&stream);
    tPairs pairs;
    int32_t count = 0;
    if (!(block >> count) || count < 1) {
        block.endBlockRead();
        return pairs;
    }
    const int64_t left = block.getEndPos() - stream.getStorage()->getPos();
    if (version >= 3 && static_cast<int64_t>(count) * kPairSize > left)
        throw ChunkBlockError();
    pairs.reserve(static_cast<size_t>(std::min<int64_t>(count, left / kPairSize + 1)));
    for (int32_t i = 0; i < count; ++i) {
        uint32_t key = 0;
        uint32_t value = 0;
        if (version == 2) {
            if (!(block >> key) || !(block >> value))
                throw ChunkBlockError();
        } else {
            stream.readRaw(&key, 4);
            stream.readRaw(&value, 4);
            block.checkReadState();
        }
        pairs.emplace_back(key, value);
    }
    block.endBlockRead();
    return pairs;
}

tSchemeContents readScheme(QZ::GP::Stream& stream, uint32_t version)
{
    tSchemeContents contents;
    contents.m_aPedals = readSchemeBlock(stream, version);
    ChunkBlockRead(&stream).endBlockRead(); // the reserved block
    contents.m_aPresets = readSchemeBlock(stream, version);
    contents.m_aBanks = readSchemeBlock(stream, version);
    contents.m_aPresetValues = readSchemeBlock(stream, version);
    contents.m_aBankValues = readSchemeBlock(stream, version);
    return contents;
}

QZ::GP::FileTypeHandle schemeFileType()
{
    return QZ::GP::FileTypeManager::getUniqueTypeForExtension(AELayer::kSchemeExtension);
}

} // namespace

void AELayer::save(QZ::GP::Stream& stream)
{
    QZ::GP::IStorage* storage = stream.getStorage();
    const int64_t start = storage != nullptr ? storage->getPos() : -1;
    stream.writeS32(kSchemeIncomplete);
    saveLayer(m_aPedalList, stream);
    ChunkBlockWrite(&stream, 1).endBlockWrite(); // reserved
    saveLayer(m_aPresetList, stream);
    saveLayer(m_aBankList, stream);
    saveValues(m_aPresetValues, stream);
    saveValues(m_aBankValues, stream);
    if (start < 0 || !stream.isOk())
        throw ChunkBlockError();
    const int64_t end = storage->getPos();
    storage->seek(start, QZ::GP::IStorage::eFromBegin);
    stream.writeS32(static_cast<int32_t>(kSchemeVersion));
    storage->seek(end, QZ::GP::IStorage::eFromBegin);
    if (!stream.isOk())
        throw ChunkBlockError();
}

void AELayer::saveLayer(const tPotentialList& list, QZ::GP::Stream& stream)
{
    writeSchemeBlock(copyOf(list), stream);
}

void AELayer::saveValues(const tValueMap& values, QZ::GP::Stream& stream)
{
    tValueMap copy;
    {
        CriticalSectionLocker lock(m_aLock);
        copy = values;
    }
    writeSchemeBlock(copy, stream);
}

bool AELayer::load(QZ::GP::Stream& stream)
{
    QZ::PM::TransactionHelper transaction(this, "Load AEL");
    const uint32_t version = stream.readU32();
    bool loaded = false;
    if (stream.isOk() && version >= 2 && version <= kSchemeVersion) {
        try {
            const tSchemeContents contents = readScheme(stream, version);
            clearRealAbstractions();
            loadLayer(&m_aPedalList, contents.m_aPedals, true);
            loadLayer(&m_aPresetList, contents.m_aPresets, true);
            loadLayer(&m_aBankList, contents.m_aBanks, true);
            loadValues(m_aPresetValues, contents.m_aPresetValues);
            loadValues(m_aBankValues, contents.m_aBankValues);
            loaded = true;
        } catch (const ChunkBlockError&) {
            UIDatabaseBase::showMessage(kSchemeLoadFailed);
        }
    }
    updateGUI();
    return loaded;
}

void AELayer::clearRealAbstractions()
{
    QZ::PM::TransactionHelper transaction(this, "Clear AEL");
    for (;;) {
        std::pair<RealFingerprint, AbstractFingerprint> first;
        {
            CriticalSectionLocker lock(m_aRealAbstract.lock());
            if (m_aRealAbstract.forward().empty())
                return;
            first = *m_aRealAbstract.forward().begin();
        }
        addCommand(new ManipulateRealAbstraction(this, first.first, first.second, false));
    }
}

void AELayer::loadLayer(tPotentialList* list, const tPairs& pairs, bool withReal)
{
    tPotentialList old;
    {
        CriticalSectionLocker lock(m_aLock);
        old.swap(*list);
    }
    // Pedals that the scheme drops stop being modulation sources.
    if (list == &m_aPedalList) {
        if (COMP::ModulationLink* modulation = getModulation()) {
            for (const auto& entry : old) {
                if (COMP::Modulator* modulator = getPedalModulator(entry.first))
                    modulation->removeModulator(modulator);
            }
        }
    }
    for (const auto& [key, value] : pairs)
        addPotentialAbstraction(list, static_cast<AbstractFingerprint>(key), static_cast<RealFingerprint>(value),
                                withReal);
}

void AELayer::loadValues(tValueMap& values, const tPairs& pairs)
{
    CriticalSectionLocker lock(m_aLock);
    values.clear();
    for (const auto& [key, value] : pairs)
        values[static_cast<AbstractFingerprint>(key)] = static_cast<int32_t>(value);
}

// ---- the files

bool AELayer::getSchemeFileName(QZ::GP::FileName& name)
{
    using QZ::GP::Registry;
    if (!Registry::isInitialised())
        return false;
    std::string path;
    Registry::get(kSchemeKey, "", path, Registry::eGetApplicationThenShared);
    if (path.empty() || !name.trySetFull(path) || !name.isFile())
        return false;
    name.setType(schemeFileType());
    return true;
}

bool AELayer::loadSchemeFile(const QZ::GP::FileName& name)
{
    if (!QZ::GP::FileManager::existsFile(name))
        return false;
    QZ::GP::FileStream file;
    if (!file.open(name, QZ::GP::IStorage::eRead))
        return false;
    file.setByteOrder(QZ::GP::Endian::eLittleEndian);
    return load(file);
}

bool AELayer::saveSchemeFile(const QZ::GP::FileName& name)
{
    QZ::GP::FileStream file;
    if (!file.open(name, QZ::GP::IStorage::eWrite))
        return false;
    file.setByteOrder(QZ::GP::Endian::eLittleEndian);
    try {
        save(file);
    } catch (const ChunkBlockError&) {
        file.discard(); // the previous scheme stays
        return false;
    }
    return file.close();
}

void AELayer::saveSchemeAtExit()
{
    Database* database = getDatabasePtr();
    if (database == nullptr || !QZ::GP::Registry::isInitialised())
        return;
    QZ::GP::FileName name;
    if (!getSchemeFileName(name)) {
        UIDatabaseBase* ui = database->getUIDatabase();
        if (ui == nullptr || !ui->hasOpenWindow())
            return;
        std::string folder;
        QZ::GP::Registry::get(Database::kInstallDirKey, "", folder, QZ::GP::Registry::eGetApplicationThenShared);
        // The layer is going: a name chosen later than at once is kept for
        // the next save, the layer is not waited for.
        ui->chooseFileToSave(kSchemeSaveCaption, schemeFileType(), folder, [](const std::string& chosen) {
            if (QZ::GP::Registry::isInitialised())
                QZ::GP::Registry::set(kSchemeKey, chosen, QZ::GP::Registry::eSetApplication);
        });
        if (!getSchemeFileName(name))
            return;
    }
    saveSchemeFile(name);
}

} // namespace QZ::VANE::DB
