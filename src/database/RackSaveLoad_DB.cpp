// The rack section of the state: the user's components, each in a record of
// its own behind its components-table ID, with the foot-controller panel's
// state in front and the fixed components' preset parts behind.
#include "src/database/Rack_DB.h"

#include "gp/src/Common/Stream_GP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/HeadTailStation_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/ComponentSnapshot_DB.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

namespace QZ::VANE::DB {

using COMP::Component;

namespace {

// The item version of the section's block and of every record.
constexpr int32_t kRackSectionVersion = 1;

// Stands for an ordinary effect when the loader asks the fixed components
// which of them accepts one before it. It is never configured.
class LoadProbeComponent : public Component {
public:
    // The components-table ID of the tremolo, an ordinary effect.
    static constexpr unsigned long kProbeTableID = 13000;
    unsigned long getComponentsTableID() const override { return kProbeTableID; }
};

// Sets the rack model's loading-or-pasting flag for a scope.
class LoadingFlag {
public:
    explicit LoadingFlag(Rack& rack) : m_rRack(rack) { m_rRack.setLoadingOrPasting(true); }
    ~LoadingFlag() { m_rRack.setLoadingOrPasting(false); }
    LoadingFlag(const LoadingFlag&) = delete;
    LoadingFlag& operator=(const LoadingFlag&) = delete;

private:
    Rack& m_rRack;
};

// Reads a record's counted ID; 0 when the record holds none.
uint32_t readRecordID(ChunkBlockRead& record)
{
    uint32_t id = 0;
    if (!(record >> id))
        id = 0;
    return id;
}

} // namespace

void Rack::save(QZ::GP::Stream& stream)
{
    if (!m_bFixComponentsPresent)
        return;
    ChunkBlockWrite section(&stream, kRackSectionVersion);
    saveFixComponentState(getZOVuruzi(true), stream);
    section << static_cast<int32_t>(getNumNonFixComponents());
    for (Component* c = m_pFirst; c != nullptr; c = c->getNext()) {
        if (c->isFix())
            continue;
        ChunkBlockWrite record(&stream, kRackSectionVersion);
        record << static_cast<uint32_t>(c->getComponentsTableID());
        c->save(stream);
        record.endBlockWrite();
    }
    for (Component* c = m_pFirst; c != nullptr; c = c->getNext()) {
        if (c->isFix())
            c->savePresetPartOfFixComponent(stream);
    }
    section.endBlockWrite();
}

void Rack::load(QZ::GP::Stream& stream)
{
    if (!m_bFixComponentsPresent)
        return;
    LoadingFlag loading(*this);
    QZ::PM::TransactionHelper transaction(this, "load");
    try {
        ChunkBlockRead section(&stream);
        loadFixComponentState(getZOVuruzi(true), stream);
        int32_t count = 0;
        if (!(section >> count) || count < 0)
            count = 0;
        if (!tryCleverLoad(stream, count))
            rebuildFromSection(stream, count);
        section.endBlockRead();
    } catch (const ChunkBlockError&) {
        // A damaged section ends the load (what loaded stays) and is reported
        // to the caller: a state that holds one is refused.
        throw;
    }
}

void Rack::rebuildFromSection(QZ::GP::Stream& stream, int count)
{
    Component* anchor = findLoadAnchor();
    ComponentsDatabase* registry = getDatabasePtr()->getComponentsDatabase();
    {
        AUDIO::RackBlocker blocker;
        m_aAudioRack.block(blocker, eRackStructureEdit);
        tSuppression suppression(*this);
        removeNonFixComponents();
        for (int i = 0; i < count; ++i) {
            ChunkBlockRead record(&stream);
            const uint32_t id = readRecordID(record);
            // Unknown types, ID 0 and IDs beyond the table create nothing.
            Component* c = id != 0 && id <= 0x7FFFFFFFu ? registry->createComponent(static_cast<int>(id)) : nullptr;
            if (c != nullptr && c->isFix()) {
                // Fixed components are never part of the user's rack.
                registry->deleteComponent(c, true, false);
            } else if (c != nullptr) {
                insertComponent(c, anchor, anchor == nullptr, false, false);
                c->load(stream);
            }
            record.endBlockRead();
        }
        suppression.release();
    }
    loadPresetParts(stream, false);
}

bool Rack::tryCleverLoad(QZ::GP::Stream& stream, int count)
{
    if (count != getNumNonFixComponents())
        return false;
    const int64_t start = getStreamPosition(stream);
    AUDIO::RackBlocker blocker;
    m_aAudioRack.block(blocker, eRackParameterEdit);
    const bool sameTypes = recordsMatchRack(stream, count);
    // Back to the first record whatever the answer; every record read above
    // is closed by then, so no record's close moves the stream afterwards.
    seekStream(stream, start);
    if (!sameTypes)
        return false;
    for (int j = 0; j < count; ++j) {
        ChunkBlockRead record(&stream);
        readRecordID(record);
        Component* c = getComponentAt(j, true);
        addUndoCommand(new ComponentSnapshot(c));
        c->load(stream);
        record.endBlockRead();
    }
    loadPresetParts(stream, true);
    return true;
}

bool Rack::recordsMatchRack(QZ::GP::Stream& stream, int count) const
{
    for (int i = 0; i < count; ++i) {
        ChunkBlockRead record(&stream);
        const bool same = readRecordID(record) == getComponentAt(i, true)->getComponentsTableID();
        record.endBlockRead();
        if (!same)
            return false;
    }
    return true;
}

void Rack::loadPresetParts(QZ::GP::Stream& stream, bool withSnapshots)
{
    for (Component* c = m_pFirst; c != nullptr; c = c->getNext()) {
        if (!c->isFix())
            continue;
        if (withSnapshots)
            addUndoCommand(new ComponentSnapshot(c));
        c->loadPresetPartOfFixComponent(stream);
    }
}

Component* Rack::findLoadAnchor() const
{
    if (getNumNonFixComponents() > 0) {
        const LoadProbeComponent probe;
        for (Component* c = m_pFirst; c != nullptr; c = c->getNext()) {
            if (c->isFix() && c->acceptsAsPrevComponent(&probe))
                return c;
        }
        return nullptr;
    }
    // Without user components: a loop machine at the tail (the last
    // component of the chain is not examined).
    for (Component* c = m_pFirst; c != nullptr && c->getNext() != nullptr; c = c->getNext()) {
        if (getHeadTailState(c) == COMP::HeadTailStation::eTail)
            return c;
    }
    return nullptr;
}

} // namespace QZ::VANE::DB
