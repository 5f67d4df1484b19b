// The stored assignments of the remote control database: the remote-control
// section of the state chunk (the preset assignments), the controller
// set-up of the state chunk (the layer's scheme and the fixed assignments)
// and the fixed remote connections file (the fixed components' assignments).
//
// Section: S32 version 3, then one chunk block: the count as its first item,
// then that many connections. Version 2 held two counted lists in the block.
// File: U32 version 2 (1 reads the same), then the same block.
// Controller set-up: a chunk block (item version 1) holding the scheme (the
// scheme file's layout) and the fixed assignments' block.
//
// Connection: S32 connection version (5 when written), then a chunk block:
// the abstract fingerprint's four bytes as U8 items, the component's
// occurrence number (S32), the parameter's short ID (string) and the
// component type (U32). Older versions stored the fingerprint as an S32 item
// (1), as four raw bytes (2, 3) or as a U32 item, possibly byte-swapped (4),
// found the component by its rack position (1, 2) and the parameter by its
// display name (1 to 3).
//
// Every list is read whole before anything is assigned: a count or a
// connection that runs past its block rejects the list.
#include "src/database/RemoteControlDatabase_DB.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SettingsFiles_DB.h"
#include "src/database/SoundDatabase_DB.h"

#include <string_view>


namespace QZ::VANE::DB {

using QZ::GP::CriticalSectionLocker;

namespace {

// The connection versions that find components by rack position and
// parameters by display name.
constexpr int32_t kLastPositionVersion = 2;
constexpr int32_t kLastDisplayNameVersion = 3;
constexpr uint32_t kNoFingerprintWord = 0xFFFFFFFFu;
// What a fixed remote connections file of the plug-in's begins with.
constexpr SettingsFiles::tHead kFixedConnectionsHead{1, RemoteControlDatabase::kFixedFileVersion};

Rack* rackOf(Database* database)
{
    SoundDatabase* sound = database != nullptr ? database->getSoundDatabase() : nullptr;
    return sound != nullptr ? sound->getRack() : nullptr;
}

int64_t positionOf(QZ::GP::Stream& stream)
{
    return stream.getStorage() != nullptr ? stream.getStorage()->getPos() : -1;
}

// The fingerprint of a connection record by its version; the block's
// default when the block no longer holds it.
uint32_t readConnectionFingerprint(QZ::GP::Stream& stream, ChunkBlockRead& record, int32_t version)
{
    if (version == 1) {
        int32_t word = 0;
        record >> word;
        return static_cast<uint32_t>(word);
    }
    if (version <= kLastDisplayNameVersion) {
        // Four raw bytes, byte 0 first, outside the count.
        uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        if (positionOf(stream) + 4 <= record.getEndPos()) {
            stream.readRaw(bytes, 4);
            record.checkReadState();
        }
        return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    }
    if (version == 4) {
        uint32_t word = kNoFingerprintWord;
        record >> word;
        return (word & 0xFFu) == static_cast<uint32_t>(AUDIO::eAbstractEvent) ? word : __builtin_bswap32(word);
    }
    uint32_t word = kNoFingerprintWord;
    for (int shift = 0; shift < 32; shift += 8) {
        uint8_t byte = 0xFF;
        record >> byte;
        word = (word & ~(0xFFu << shift)) | static_cast<uint32_t>(byte) << shift;
    }
    return word;
}

} // namespace

// ---- the state-chunk section

void RemoteControlDatabase::save(QZ::GP::Stream& stream)
{
    stream.writeS32(kSectionVersion);
    writeConnections(stream, getPresetAssignments());
}

void RemoteControlDatabase::writeConnections(QZ::GP::Stream& stream, const tAssignments& assignments)
{
    ChunkBlockWrite block(&stream, 1);
    block << static_cast<int32_t>(assignments.size());
    for (auto it = assignments.begin(); it != assignments.end(); ++it)
        saveEventListenerConnection(stream, it);
    block.endBlockWrite();
}

void RemoteControlDatabase::saveEventListenerConnection(QZ::GP::Stream& stream, tAssignments::const_iterator entry)
{
    stream.writeS32(kConnectionVersion);
    ChunkBlockWrite record(&stream, 1);
    if (Rack* rack = rackOf(getDatabasePtr())) {
        const uint32_t abstract = entry->first.getValue();
        for (int shift = 0; shift < 32; shift += 8)
            record << static_cast<uint8_t>(abstract >> shift);
        COMP::Component* component = entry->second->getComponent();
        record << static_cast<int32_t>(rack->getOccurrenceNumber(component));
        record << std::string(entry->second->getShortID());
        record << static_cast<uint32_t>(component != nullptr ? component->getComponentsTableID() : 0);
    }
    record.endBlockWrite();
}

void RemoteControlDatabase::load(QZ::GP::Stream& stream)
{
    addTheCommand(new LoadingFlagControlCommand(true, this), eRackControlEdit);
    // The flag ends on every way out, so later edits of fixed components'
    // parameters reach the fixed assignments again.
    struct tEndLoading {
        RemoteControlDatabase* m_pDatabase;
        ~tEndLoading()
        {
            try {
                m_pDatabase->addTheCommand(new LoadingFlagControlCommand(false, m_pDatabase), eRackReadAccess);
            } catch (...) {
                m_pDatabase->m_bLoading.store(false);
            }
        }
    } endLoading{this};

    const int32_t version = stream.readS32();
    {
        CriticalSectionLocker lock(m_aLock);
        m_aPresetAssignments.clear();
    }
    std::vector<tConnection> connections;
    {
        // A section of a version this build does not know is skipped by its
        // block's length, so the sections behind it still read.
        ChunkBlockRead block(&stream);
        if (version == 1 || version == 2 || version == kSectionVersion) {
            readCountedConnections(stream, block, connections);
            if (version == 2)
                readCountedConnections(stream, block, connections);
        }
        block.endBlockRead();
    }
    for (const tConnection& connection : connections)
        applyConnection(connection);
    m_aLayer.onPresetLoaded();
}

void RemoteControlDatabase::readCountedConnections(QZ::GP::Stream& stream, ChunkBlockRead& block,
                                                   std::vector<tConnection>& out)
{
    int32_t count = 0;
    if (!(block >> count) || count <= 0)
        return;
    for (int32_t i = 0; i < count; ++i) {
        // A connection needs at least its version word inside the block.
        if (positionOf(stream) + 4 > block.getEndPos())
            throw ChunkBlockError();
        tConnection connection;
        const bool known = loadEventListenerConnection(stream, connection);
        if (positionOf(stream) > block.getEndPos())
            throw ChunkBlockError();
        if (known)
            out.push_back(connection);
    }
}

bool RemoteControlDatabase::loadEventListenerConnection(QZ::GP::Stream& stream, tConnection& connection)
{
    const int32_t version = stream.readS32();
    if (version < 1 || version > kConnectionVersion) {
        // No layout is known: skip the record.
        ChunkBlockRead(&stream).endBlockRead();
        return false;
    }
    loadEventListenerConnectionVersion(stream, version, connection);
    return true;
}

void RemoteControlDatabase::loadEventListenerConnectionVersion(QZ::GP::Stream& stream, int32_t version,
                                                               tConnection& connection)
{
    ChunkBlockRead record(&stream);
    connection.m_iVersion = version;
    connection.m_uAbstract = readConnectionFingerprint(stream, record, version);
    record >> connection.m_iNumber;
    record >> connection.m_sName;
    record >> connection.m_uType;
    record.endBlockRead();
}

void RemoteControlDatabase::applyConnection(const tConnection& connection)
{
    Rack* rack = rackOf(getDatabasePtr());
    if (rack == nullptr)
        return;
    const auto type = static_cast<ComponentsTable>(connection.m_uType);
    COMP::Component* component = nullptr;
    if (connection.m_iVersion <= kLastPositionVersion) {
        component = rack->findComponentAtOrBelow(connection.m_iNumber, type);
        if (component == nullptr)
            component = rack->findComponentAtOrBefore(connection.m_iNumber, type);
    } else {
        component = rack->findOccurrence(type, connection.m_iNumber);
    }
    COMP::ComponentAudio* audio = component != nullptr ? component->getAudio() : nullptr;
    if (audio == nullptr)
        return;
    const char* name = connection.m_sName.c_str();
    COMP::ParameterBase* parameter = connection.m_iVersion <= kLastDisplayNameVersion
                                         ? audio->findParameterByName(name)
                                         : audio->findParameterByID(name);
    const AbstractFingerprint abstract{connection.m_uAbstract};
    if (parameter != nullptr && !AUDIO::AbstractEvent::isPresetOrBankSelector(abstract))
        setRemoteControl(parameter, abstract);
}

// ---- the controller set-up of the state chunk

void RemoteControlDatabase::saveControllerSetup(QZ::GP::Stream& stream)
{
    ChunkBlockWrite block(&stream, kSetupVersion);
    m_aLayer.saveToState(stream);
    writeConnections(stream, getFixedAssignments());
    block.endBlockWrite();
}

void RemoteControlDatabase::loadControllerSetup(QZ::GP::Stream& stream)
{
    ChunkBlockRead block(&stream);
    if (block.getItemVersion() == kSetupVersion) {
        m_aLayer.loadFromState(stream);
        std::vector<tConnection> connections;
        {
            ChunkBlockRead list(&stream);
            readCountedConnections(stream, list, connections);
            list.endBlockRead();
        }
        // The session's fixed assignments join the user's own, replacing
        // those of the same parameters and controls.
        for (const tConnection& connection : connections)
            applyConnection(connection);
        m_aFixedFileBaseline = fixedConnectionsBytes();
    }
    block.endBlockRead();
}

// ---- the fixed remote connections file

std::string RemoteControlDatabase::fixedConnectionsFile()
{
    Rack* rack = rackOf(getDatabasePtr());
    const std::string fixed = rack != nullptr ? rack->getFixComponentsFile() : std::string();
    const size_t slash = fixed.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return fixed.substr(0, slash + 1) + kFixedFileBody + "." + Rack::kFixComponentsExtension;
}

bool RemoteControlDatabase::getFixedComponentsConnectionsFile(QZ::GP::FileName& name)
{
    const std::string path = fixedConnectionsFile();
    if (path.empty())
        return false;
    name.setFullFromSystemPath(path);
    name.setType(QZ::GP::FileTypeManager::getUniqueTypeForExtension(Rack::kFixComponentsExtension));
    return name.isFile();
}

std::vector<uint8_t> RemoteControlDatabase::fixedConnectionsBytes()
{
    QZ::GP::MemoryStream memory;
    if (!memory.init(QZ::GP::IStorage::eReadWrite, 256, 256))
        return {};
    memory.setByteOrder(QZ::GP::Endian::eLittleEndian);
    try {
        memory.writeU32(kFixedFileVersion);
        writeConnections(memory, getFixedAssignments());
    } catch (const ChunkBlockError&) {
        return {};
    }
    if (!memory.isOk())
        return {};
    return std::vector<uint8_t>(memory.getBuffer(), memory.getBuffer() + memory.getPos());
}

bool RemoteControlDatabase::saveFixedComponentsConnections()
{
    const std::string path = SettingsFiles::isDetached() ? std::string() : fixedConnectionsFile();
    if (path.empty())
        return false;
    std::vector<uint8_t> bytes = fixedConnectionsBytes();
    if (bytes.empty() || bytes == m_aFixedFileBaseline)
        return false;
    // No file and nothing to keep: none is made.
    if (m_aFixedFileBaseline.empty() && getFixedAssignments().empty() &&
        SettingsFiles::kindOf(path, kFixedConnectionsHead) == SettingsFiles::eMissing)
        return false;
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!SettingsFiles::write(path, view, kFixedConnectionsHead)) {
        SettingsFiles::tellOnce("Korvane: the fixed remote connections file \"" + path +
                                "\" is no file of Korvane's or cannot be written; it is left as it is.");
        return false;
    }
    m_aFixedFileBaseline = std::move(bytes);
    return true;
}

bool RemoteControlDatabase::loadFixedComponentsConnections()
{
    const std::string path = SettingsFiles::isDetached() ? std::string() : fixedConnectionsFile();
    std::vector<uint8_t> bytes;
    if (path.empty() || SettingsFiles::kindOf(path, kFixedConnectionsHead) != SettingsFiles::eOwnFile ||
        !SettingsFiles::read(path, bytes))
        return false;
    QZ::GP::MemoryStream file;
    file.init(QZ::GP::IStorage::eRead, bytes.data(), bytes.size());
    file.setByteOrder(QZ::GP::Endian::eLittleEndian);
    const uint32_t version = file.readU32();
    if (!file.isOk() || (version != 1 && version != kFixedFileVersion))
        return false;
    std::vector<tConnection> connections;
    {
        ChunkBlockRead block(&file);
        readCountedConnections(file, block, connections);
        block.endBlockRead();
    }
    for (const tConnection& connection : connections)
        applyConnection(connection);
    m_aFixedFileBaseline = std::move(bytes);
    return true;
}

} // namespace QZ::VANE::DB
