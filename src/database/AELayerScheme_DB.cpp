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

#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileStream_GP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/SettingsFiles_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

#include <string_view>
#include <utility>
#include <vector>

namespace QZ::VANE::DB {

using QZ::GP::CriticalSectionLocker;

namespace {

constexpr const char* kSchemeLoadFailed = "Sorry, the Controller preferences could not be loaded.";
constexpr const char* kSchemeSaveFailed = "Sorry, the Controller preferences could not be saved.";
// What a scheme file of the plug-in's begins with: versions 2 to 4.
constexpr SettingsFiles::tHead kSchemeHead{2, AELayer::kSchemeVersion};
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

tSchemeContents parseScheme(QZ::GP::Stream& stream, uint32_t version)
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

AELayer::eSchemeRead AELayer::readScheme(QZ::GP::Stream& stream)
{
    QZ::PM::TransactionHelper transaction(this, "Load AEL");
    const uint32_t version = stream.readU32();
    eSchemeRead read = eSchemeUnknownVersion;
    if (stream.isOk() && version >= 2 && version <= kSchemeVersion) {
        try {
            const tSchemeContents contents = parseScheme(stream, version);
            clearRealAbstractions();
            loadLayer(&m_aPedalList, contents.m_aPedals, true);
            loadLayer(&m_aPresetList, contents.m_aPresets, true);
            loadLayer(&m_aBankList, contents.m_aBanks, true);
            loadValues(m_aPresetValues, contents.m_aPresetValues);
            loadValues(m_aBankValues, contents.m_aBankValues);
            read = eSchemeLoaded;
        } catch (const ChunkBlockError&) {
            read = eSchemeDamaged;
        }
    }
    updateGUI();
    return read;
}

bool AELayer::load(QZ::GP::Stream& stream)
{
    const eSchemeRead read = readScheme(stream);
    if (read == eSchemeDamaged)
        UIDatabaseBase::showMessage(kSchemeLoadFailed);
    return read == eSchemeLoaded;
}

void AELayer::loadFromState(QZ::GP::Stream& stream)
{
    const uint32_t version = stream.readU32();
    if (!stream.isOk() || version < 2 || version > kSchemeVersion) {
        m_aSchemeBaseline = schemeBytes();
        return; // a scheme this build cannot read: the block is skipped
    }
    const tSchemeContents contents = parseScheme(stream, version); // throws when damaged
    {
        QZ::PM::TransactionHelper transaction(this, "Load AEL");
        for (const auto& [list, pairs] : {std::pair{&m_aPedalList, &contents.m_aPedals},
                                          std::pair{&m_aPresetList, &contents.m_aPresets},
                                          std::pair{&m_aBankList, &contents.m_aBanks}})
            for (const auto& [key, value] : *pairs)
                mergeEntry(list, static_cast<AbstractFingerprint>(key), static_cast<RealFingerprint>(value));
        CriticalSectionLocker lock(m_aLock);
        for (const auto& [key, value] : contents.m_aPresetValues)
            m_aPresetValues[static_cast<AbstractFingerprint>(key)] = static_cast<int32_t>(value);
        for (const auto& [key, value] : contents.m_aBankValues)
            m_aBankValues[static_cast<AbstractFingerprint>(key)] = static_cast<int32_t>(value);
    }
    updateGUI();
    m_aSchemeBaseline = schemeBytes();
}

void AELayer::mergeEntry(tPotentialList* list, AbstractFingerprint abstract, RealFingerprint real)
{
    const tPotentialList entries = copyOf(*list);
    if (entries.count(abstract) == 0)
        addPotentialAbstraction(list, abstract, kNoRealFingerprint, false);
    if (real == kNoRealFingerprint || getAssignment(abstract) == real)
        return;
    // The session's hardware drives the control: it leaves whatever it drove
    // in the user's scheme, and the control's other hardware goes.
    unlearnEvent(abstract);
    completeEventLearn(real, abstract);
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

std::vector<uint8_t> AELayer::schemeBytes()
{
    QZ::GP::MemoryStream memory;
    if (!memory.init(QZ::GP::IStorage::eReadWrite, 1024, 1024))
        return {};
    memory.setByteOrder(QZ::GP::Endian::eLittleEndian);
    try {
        save(memory);
    } catch (const ChunkBlockError&) {
        return {};
    }
    return std::vector<uint8_t>(memory.getBuffer(), memory.getBuffer() + memory.getPos());
}

void AELayer::openSchemeFile()
{
    m_sSchemeFile.clear();
    if (SettingsFiles::isDetached())
        return;
    const std::string path = SettingsFiles::resolve(kSchemeKey, SettingsFiles::kSchemeFile, kSchemeHead,
                                                    SettingsFiles::isInstanceDatabase(getDatabasePtr()),
                                                    "controller scheme");
    if (path.empty())
        return;
    std::vector<uint8_t> bytes;
    const SettingsFiles::eKind kind = SettingsFiles::kindOf(path, kSchemeHead);
    if (kind == SettingsFiles::eOwnFile && SettingsFiles::read(path, bytes)) {
        QZ::GP::MemoryStream memory;
        memory.init(QZ::GP::IStorage::eRead, bytes.data(), bytes.size());
        memory.setByteOrder(QZ::GP::Endian::eLittleEndian);
        if (readScheme(memory) == eSchemeLoaded)
            m_sSchemeFile = path;
    } else if (kind == SettingsFiles::eMissing) {
        m_sSchemeFile = path; // made at the first change
    }
    if (m_sSchemeFile.empty()) {
        // Never written over: the user's assignments in it stay for a
        // build or a hand that can read them.
        SettingsFiles::tellOnce(std::string(kSchemeLoadFailed) + " The controller scheme \"" + path +
                                "\" cannot be read; it is left as it is.");
    }
    m_aSchemeBaseline = schemeBytes();
}

bool AELayer::loadSchemeFile(const QZ::GP::FileName& name)
{
    if (!QZ::GP::FileManager::existsFile(name))
        return false;
    QZ::GP::FileStream file;
    if (!file.open(name, QZ::GP::IStorage::eRead))
        return false;
    file.setByteOrder(QZ::GP::Endian::eLittleEndian);
    if (!load(file))
        return false;
    m_sSchemeFile = name.getSystemPath(false);
    m_aSchemeBaseline = schemeBytes();
    return true;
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
    if (!file.close())
        return false;
    m_sSchemeFile = name.getSystemPath(false);
    m_aSchemeBaseline = schemeBytes();
    return true;
}

bool AELayer::saveSchemeIfChanged()
{
    if (m_sSchemeFile.empty() || SettingsFiles::isDetached())
        return false;
    std::vector<uint8_t> bytes = schemeBytes();
    if (bytes.empty() || bytes == m_aSchemeBaseline)
        return false;
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!SettingsFiles::write(m_sSchemeFile, view, kSchemeHead)) {
        SettingsFiles::tellOnce(std::string(kSchemeSaveFailed) + " \"" + m_sSchemeFile +
                                "\" is no controller scheme of Korvane's or cannot be written; it is left as it is.");
        return false;
    }
    m_aSchemeBaseline = std::move(bytes);
    return true;
}

} // namespace QZ::VANE::DB
