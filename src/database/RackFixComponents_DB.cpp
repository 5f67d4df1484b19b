// The fixed components: created once per rack model in their order; their
// settings travel in a section of their own (written last into the plug-in
// state and into the fixed-components file), apart from the presets.
#include "src/database/Rack_DB.h"

#include "ab/src/SessionFiles_AB.h"
#include "gp/src/Common/MemoryStream_GP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/SettingsFiles_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/pm/Undo/TransactionHelper_PM.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace QZ::VANE::DB {

using COMP::Component;

namespace {

struct tFixCreation {
    ComponentsTable m_eTableID;
    Rack::eFixSlot m_eSlot;
};

// The creation order. The append rules turn it into the chain ZOVuruzi
// panel, Stompdesk 2 panel, audio in, tape deck 1, tuner, metronome, amp
// analyser, preset volume, tape deck 2, audio out.
const tFixCreation kFixCreationOrder[] = {
    {eZOVuruziPanel, Rack::eSlotZOVuruzi}, {eStompdesk2, Rack::eSlotStompdesk2},
    {eAudioIn, Rack::eSlotAudioIn},        {eTapeDeck1, Rack::eSlotTapeDeck1},
    {eTuner, Rack::eSlotTuner},            {eMetronom, Rack::eSlotMetronom},
    {eAmpAnalyser, Rack::eSlotAmpAnalyser}, {eAudioOut, Rack::eSlotAudioOut},
    {eTapeDeck2, Rack::eSlotTapeDeck2},    {ePresetVolume, Rack::eSlotPresetVolume},
};

// The components of a section of version 6 and 7, in their order.
const Rack::eFixSlot kFixSectionSlots[] = {
    Rack::eSlotAudioIn,  Rack::eSlotTapeDeck1, Rack::eSlotTuner,   Rack::eSlotZOVuruzi,     Rack::eSlotStompdesk2,
    Rack::eSlotMetronom, Rack::eSlotAudioOut,  Rack::eSlotTapeDeck2, Rack::eSlotPresetVolume,
};

// What a reader reads of a section of each version: the components, the
// loop machines block (from version 4) and the reserved word (version 7).
struct tFixSectionReader {
    uint32_t m_uVersion;
    std::initializer_list<Rack::eFixSlot> m_aSlots;
    bool m_bLoopStations;
    bool m_bReserved;
};

const tFixSectionReader kFixSectionReaders[] = {
    {2,
     {Rack::eSlotAudioIn, Rack::eSlotTapeDeck1, Rack::eSlotTuner, Rack::eSlotZOVuruzi, Rack::eSlotMetronom,
      Rack::eSlotAudioOut},
     false, false},
    {3,
     {Rack::eSlotAudioIn, Rack::eSlotTapeDeck1, Rack::eSlotTuner, Rack::eSlotZOVuruzi, Rack::eSlotMetronom,
      Rack::eSlotAudioOut, Rack::eSlotTapeDeck2},
     false, false},
    {4,
     {Rack::eSlotAudioIn, Rack::eSlotTapeDeck1, Rack::eSlotTuner, Rack::eSlotZOVuruzi, Rack::eSlotMetronom,
      Rack::eSlotAudioOut, Rack::eSlotTapeDeck2},
     true, false},
    {5,
     {Rack::eSlotAudioIn, Rack::eSlotTapeDeck1, Rack::eSlotTuner, Rack::eSlotZOVuruzi, Rack::eSlotMetronom,
      Rack::eSlotAudioOut, Rack::eSlotTapeDeck2, Rack::eSlotPresetVolume},
     true, false},
    {6,
     {Rack::eSlotAudioIn, Rack::eSlotTapeDeck1, Rack::eSlotTuner, Rack::eSlotZOVuruzi, Rack::eSlotStompdesk2,
      Rack::eSlotMetronom, Rack::eSlotAudioOut, Rack::eSlotTapeDeck2, Rack::eSlotPresetVolume},
     true, false},
    {7,
     {Rack::eSlotAudioIn, Rack::eSlotTapeDeck1, Rack::eSlotTuner, Rack::eSlotZOVuruzi, Rack::eSlotStompdesk2,
      Rack::eSlotMetronom, Rack::eSlotAudioOut, Rack::eSlotTapeDeck2, Rack::eSlotPresetVolume},
     true, true},
};

// The smallest save of a loop machine: its component block (a chunk block
// header) and the U32 head/tail state.
constexpr int64_t kMinLoopStationBytes = ChunkBlock::kHeaderSize + 4;

// Switches the undo buffer's recording off for a scope and back to what it
// was.
class FixRecordingOff {
public:
    explicit FixRecordingOff(QZ::PM::UndoBuffer* buffer) : m_pBuffer(buffer), m_bWas(buffer->getEnabled())
    {
        m_pBuffer->setEnabled(false);
    }
    ~FixRecordingOff() { m_pBuffer->setEnabled(m_bWas); }
    FixRecordingOff(const FixRecordingOff&) = delete;
    FixRecordingOff& operator=(const FixRecordingOff&) = delete;

private:
    QZ::PM::UndoBuffer* m_pBuffer;
    bool m_bWas;
};

} // namespace

void Rack::addFixComponents()
{
    Database* database = getDatabasePtr();
    ComponentsDatabase* registry = database->getComponentsDatabase();
    QZ::PM::UndoBuffer* undo = getUndoBuffer();
    {
        AUDIO::RackBlocker blocker;
        m_aAudioRack.block(blocker, eRackStructureEdit);
        QZ::PM::TransactionHelper transaction(this, "Add fixed components");
        // Off until the suppression is released: a releasing command recorded
        // on its own would, undone, stop every later compile.
        FixRecordingOff recording(undo);
        tSuppression suppression(*this);
        for (const tFixCreation& creation : kFixCreationOrder) {
            Component* c = registry->createComponent(static_cast<int>(creation.m_eTableID));
            if (c == nullptr)
                continue; // a type this build does not have yet
            setFixComponent(creation.m_eSlot, c);
            appendComponent(c, false, true);
        }
        restoreFixComponents();
        if (Component* metronome = getMetronom())
            metronome->setComponentVisible(false);
        m_bFixComponentsPresent = true;
        suppression.release();
    }
    undo->reset();
}

// ---- the section

bool Rack::saveFixComponents(QZ::GP::Stream& stream)
{
    const int64_t versionAt = getStreamPosition(stream);
    try {
        stream.writeS32(-1);
        for (eFixSlot slot : kFixSectionSlots)
            saveFixComponentState(getFixComponent(slot), stream);
        saveLoopStations(stream);
        stream.writeU32(0);
    } catch (const ChunkBlockError&) {
        return false;
    }
    // The version word is patched last: a section whose writing failed keeps
    // -1 and is read as nothing.
    if (versionAt < 0 || !stream.isOk())
        return false;
    const int64_t end = getStreamPosition(stream);
    seekStream(stream, versionAt);
    stream.writeU32(kFixSectionVersion);
    seekStream(stream, end);
    return stream.isOk();
}

void Rack::restoreFixComponents(QZ::GP::Stream& stream)
{
    const uint32_t version = stream.readU32();
    if (!stream.isOk())
        return;
    const auto reader = std::find_if(std::begin(kFixSectionReaders), std::end(kFixSectionReaders),
                                     [version](const tFixSectionReader& r) { return r.m_uVersion == version; });
    if (reader == std::end(kFixSectionReaders))
        return;
    // A damaged section throws ChunkBlockError to the caller: a state chunk
    // holding it is refused (its trial load fails), the file's reader keeps
    // what loaded.
    for (eFixSlot slot : reader->m_aSlots)
        loadFixComponentState(getFixComponent(slot), stream);
    if (reader->m_bLoopStations)
        loadLoopStations(stream);
    if (reader->m_bReserved)
        stream.readU32();
}

// ---- the loop machines block

void Rack::saveLoopStations(QZ::GP::Stream& stream)
{
    ChunkBlockWrite block(&stream, 1);
    block << static_cast<int32_t>(getNumLoopStationsInRack());
    for (Component* c = m_pFirst; c != nullptr; c = c->getNext()) {
        if (c->getComponentsTableID() == eLoopStation)
            c->save(stream);
    }
    block.endBlockWrite();
}

void Rack::loadLoopStations(QZ::GP::Stream& stream)
{
    ChunkBlockRead block(&stream);
    int32_t wanted = 0;
    if (!(block >> wanted))
        wanted = 0;
    // A damaged count never makes more loop machines than the block holds.
    const int64_t room = std::max<int64_t>(0, block.getEndPos() - getStreamPosition(stream));
    wanted = static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, room / kMinLoopStationBytes));
    int32_t present = getNumLoopStationsInRack();
    for (; present > wanted; --present)
        removeComponent(findOccurrence(eLoopStation, 1), false);
    for (; present < wanted; ++present) {
        Component* c = getDatabasePtr()->getComponentsDatabase()->createComponent(static_cast<int>(eLoopStation));
        if (c == nullptr)
            break;
        appendComponent(c, false, false);
    }
    for (Component* c = m_pFirst; c != nullptr; c = c->getNext()) {
        if (c->getComponentsTableID() == eLoopStation)
            c->load(stream);
    }
    block.endBlockRead();
}

// ---- the file

namespace {

// What a fixed-components file of the plug-in's begins with: the versions
// a reader reads.
constexpr SettingsFiles::tHead kFixFileHead{2, Rack::kFixSectionVersion};

// The bytes of a fixed-components section for the file; empty when it
// could not be made. The file is the user's, not a session's: it names no
// recording.
std::vector<uint8_t> sectionBytes(Rack& rack)
{
    const QZ::AB::SessionFiles::UserSettings settings;
    QZ::GP::MemoryStream memory;
    if (!memory.init(QZ::GP::IStorage::eWrite, 4096, 4096))
        return {};
    memory.setByteOrder(QZ::GP::Endian::eLittleEndian);
    if (!rack.saveFixComponents(memory))
        return {};
    return std::vector<uint8_t>(memory.getBuffer(), memory.getBuffer() + memory.getPos());
}

// What a new instance tells of a fixed-components file it cannot use: the
// trouble, the file, what the instance starts with.
struct tFixFileTrouble {
    const char* m_pWhat;
    const char* m_pThen;
};
constexpr tFixFileTrouble kFixFileUnreadable{
    "Sorry, the fixed components file couldn't be read: ",
    "The fixed components start with their defaults; the file is left as it is."};
constexpr tFixFileTrouble kFixFileDamaged{"Sorry, the fixed components file is damaged: ",
                                          "The fixed components start with what could be read of it."};

void tellAboutFixComponentsFile(Database* database, const tFixFileTrouble& trouble, const std::string& path)
{
    UIDatabaseBase::tellUserOnce(database, trouble.m_pWhat + path + "\n" + trouble.m_pThen,
                                 QZ::AB::SessionFiles::eLogType::eWarning);
}

} // namespace

std::string Rack::getFixComponentsFile()
{
    if (SettingsFiles::isDetached())
        return std::string();
    return SettingsFiles::resolve(kFixComponentsKey, SettingsFiles::kFixComponentsFile, kFixFileHead,
                                  SettingsFiles::isInstanceDatabase(getDatabasePtr()), "fixed components");
}

bool Rack::saveFixComponents()
{
    const std::string path = getFixComponentsFile();
    if (path.empty())
        return false;
    std::vector<uint8_t> bytes = sectionBytes(*this);
    if (bytes.empty() || bytes == m_aFixFileBytes)
        return false;
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!SettingsFiles::write(path, view, kFixFileHead)) {
        SettingsFiles::tellOnce("Korvane: the fixed components file \"" + path +
                                "\" is no file of Korvane's or cannot be written; it is left as it is.");
        return false;
    }
    m_aFixFileBytes = std::move(bytes);
    return true;
}

void Rack::restoreFixComponents()
{
    const std::string path = getFixComponentsFile();
    if (path.empty())
        return;
    const SettingsFiles::eKind kind = SettingsFiles::kindOf(path, kFixFileHead);
    std::vector<uint8_t> bytes;
    if (kind == SettingsFiles::eMissing)
        return; // made when the editor first closes
    if (kind != SettingsFiles::eOwnFile || !SettingsFiles::read(path, bytes)) {
        // Another version's file or none of ours (never written over), or
        // one that cannot be read.
        tellAboutFixComponentsFile(getDatabasePtr(), kFixFileUnreadable, path);
        return;
    }
    QZ::GP::MemoryStream file;
    file.init(QZ::GP::IStorage::eRead, bytes.data(), bytes.size());
    file.setByteOrder(QZ::GP::Endian::eLittleEndian);
    const QZ::AB::SessionFiles::UserSettings settings; // opens no recording an older file names
    try {
        restoreFixComponents(file);
    } catch (const ChunkBlockError&) {
        // A damaged file ends the reading; what loaded stays.
        tellAboutFixComponentsFile(getDatabasePtr(), kFixFileDamaged, path);
    }
    m_aFixFileBytes = std::move(bytes);
}

} // namespace QZ::VANE::DB
