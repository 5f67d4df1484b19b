// The fixed components: created once per rack model in their order; their
// settings travel in a section of their own (written last into the plug-in
// state and into the fixed-components file), apart from the presets.
#include "src/database/Rack_DB.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileStream_GP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/pm/Undo/TransactionHelper_PM.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

#include <algorithm>
#include <initializer_list>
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

QZ::GP::FileTypeHandle fixComponentsFileType()
{
    return QZ::GP::FileTypeManager::getUniqueTypeForExtension(Rack::kFixComponentsExtension);
}

// The fixed-components file named by the preference; false when it names
// none.
bool fixComponentsFileName(QZ::GP::FileName& name)
{
    using QZ::GP::Registry;
    if (!Registry::isInitialised())
        return false;
    std::string path;
    Registry::get(Rack::kFixComponentsKey, "", path, Registry::eGetApplicationThenShared);
    if (path.empty() || !name.trySetFull(path) || !name.isFile())
        return false;
    name.setType(fixComponentsFileType());
    return true;
}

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

// The bytes of a fixed-components section; empty when it could not be made.
std::vector<uint8_t> sectionBytes(Rack& rack)
{
    QZ::GP::MemoryStream memory;
    if (!memory.init(QZ::GP::IStorage::eWrite, 4096, 4096))
        return {};
    memory.setByteOrder(QZ::GP::Endian::eLittleEndian);
    if (!rack.saveFixComponents(memory))
        return {};
    return std::vector<uint8_t>(memory.getBuffer(), memory.getBuffer() + memory.getPos());
}

// Writes the section's bytes to the file; a failed write keeps the last good
// file.
void writeSectionFile(const QZ::GP::FileName& name, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return;
    QZ::GP::FileStream file;
    if (!file.open(name, QZ::GP::IStorage::eWrite))
        return;
    if (file.writeRaw(bytes.data(), bytes.size()) != bytes.size() || !file.isOk())
        file.discard();
}

} // namespace

void Rack::saveFixComponents()
{
    QZ::GP::FileName name;
    if (fixComponentsFileName(name)) {
        writeSectionFile(name, sectionBytes(*this));
        return;
    }
    // No path yet: ask for one over the editor window, if there is one.
    Database* database = getDatabasePtr();
    UIDatabaseBase* ui = database != nullptr ? database->getUIDatabase() : nullptr;
    if (ui == nullptr || !ui->hasOpenWindow() || !QZ::GP::Registry::isInitialised())
        return;
    std::string folder;
    QZ::GP::Registry::get(Database::kInstallDirKey, "", folder, QZ::GP::Registry::eGetApplicationThenShared);
    // The answer may come after the rack is gone (this runs as the instance
    // closes): the section is taken now and written when the name comes.
    ui->chooseFileToSave("select file to save fixed components...", fixComponentsFileType(), folder,
                         [bytes = sectionBytes(*this)](const std::string& chosen) {
                             if (!QZ::GP::Registry::isInitialised())
                                 return;
                             QZ::GP::Registry::set(kFixComponentsKey, chosen, QZ::GP::Registry::eSetApplication);
                             QZ::GP::FileName file;
                             if (fixComponentsFileName(file))
                                 writeSectionFile(file, bytes);
                         });
}

void Rack::restoreFixComponents()
{
    QZ::GP::FileName name;
    if (!fixComponentsFileName(name) || !QZ::GP::FileManager::existsFile(name))
        return;
    QZ::GP::FileStream file;
    if (!file.open(name, QZ::GP::IStorage::eRead))
        return;
    file.setByteOrder(QZ::GP::Endian::eLittleEndian);
    try {
        restoreFixComponents(file);
    } catch (const ChunkBlockError&) {
        // A damaged file ends the reading; what loaded stays.
    }
}

} // namespace QZ::VANE::DB
