/*
 * Manages the run of cabinets below a head: which of the eight kernel slots each one holds, and
 * how the run is saved, rebuilt and copied. Two records are kept side by side: m_aCabinets mirrors
 * the rack order and is rebuilt by walking down from the head, while m_aSubCabStates tracks the
 * slots, whose numbers do not follow that order. Components are created, inserted and removed
 * through the rack's edit link, so without one the run cannot grow or shrink.
 */
#include "src/components/CabinetHead/CabinetHead_COMP.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "src/components/Cabinet/Cabinet_COMP.h"
#include "src/components/CabinetHead/CabinetHeadAudio_COMP.h"
#include "src/components/CabinetHead/CabinetHeadMidBigUI_COMP.h"
#include "src/components/CabinetHead/CabinetHeadSmallUI_COMP.h"
#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/RackBlocker_AUDIO.h"

#include <algorithm>

namespace QZ::VANE::COMP {

namespace {

RackEditLink* rackEditsOf(const Component* component)
{
    DatabaseLink* link = DatabaseLink::of(component->getDatabasePtr());
    return link != nullptr ? link->getRackEdits() : nullptr;
}

// Walks a head preset's structure without changing anything: the head's
// record, the cabinets block, its count and that many records inside it.
// Returns the count; throws ChunkBlockError when the structure is broken or
// the count lies outside 1..8.
int32_t checkHeadPreset(QZ::GP::Stream& stream)
{
    { QZ::VANE::DB::ChunkBlockRead head(&stream); head.endBlockRead(); }
    QZ::VANE::DB::ChunkBlockRead block(&stream);
    int32_t count = 0;
    if (!(block >> count) || count < 1 || count > CabinetHead::kNumSubCabs)
        throw QZ::VANE::DB::ChunkBlockError();
    for (int32_t i = 0; i < count; ++i) {
        QZ::VANE::DB::ChunkBlockRead record(&stream);
        record.endBlockRead();
        // Each record must end inside the cabinets block; otherwise a broken length could carry
        // the reading into whatever follows the preset.
        if (record.getEndPos() > block.getEndPos())
            throw QZ::VANE::DB::ChunkBlockError();
    }
    block.endBlockRead();
    return count;
}

} // namespace

CabinetHead::CabinetHead()
{
    for (std::atomic<eSubCabStates>& state : m_aSubCabStates)
        state.store(eSubCabFree, std::memory_order_relaxed);
}

CabinetHead::~CabinetHead() = default;

void CabinetHead::load(QZ::GP::Stream& stream)
{
    Component::load(stream);
    updateSubCabinetsList();
}

void CabinetHead::saveLocalPreset(QZ::GP::Stream& stream)
{
    Component::saveLocalPreset(stream);
    QZ::VANE::DB::ChunkBlockWrite block(&stream, 1);
    // The count goes first and the records follow from top to bottom, the order in which
    // loadLocalPreset hands them out again.
    block << static_cast<uint32_t>(m_aCabinets.size());
    for (Cabinet* cabinet : m_aCabinets)
        cabinet->save(stream);
    block.endBlockWrite();
}

void CabinetHead::loadLocalPreset(QZ::GP::Stream& stream)
{
    QZ::GP::IStorage* storage = stream.getStorage();
    if (storage == nullptr)
        throw QZ::VANE::DB::ChunkBlockError();
    const int64_t start = storage->getPos();
    // The whole structure is checked before anything changes, so a broken preset throws while the
    // head and its cabinets are still as they were. The stream then goes back to the start for the
    // real reading.
    const int32_t count = checkHeadPreset(stream);
    storage->seek(start, QZ::GP::IStorage::eFromBegin);

    RackEditLink* edits = rackEditsOf(this);
    // Held to the end of the method, so it spans all the removals, insertions and loads below.
    RecompilationPause pause(edits);
    Component::loadLocalPreset(stream);
    QZ::VANE::DB::ChunkBlockRead block(&stream);
    int32_t stored = 0;
    block >> stored;
    if (edits != nullptr) {
        // Worked out once, before the list shrinks: five cabinets and a count of 3 give two
        // rounds, each taking the cabinet directly below the head. As the count is at least 1, the
        // run is never emptied here.
        for (size_t extra = m_aCabinets.size() > static_cast<size_t>(count) ? m_aCabinets.size() - count : 0;
             extra > 0; --extra) {
            // The slot is released before the rack takes the cabinet, so
            // nothing here touches it once the rack may have freed it.
            Cabinet* topmost = m_aCabinets.front();
            removeSubCabinet(topmost);
            edits->removeComponent(topmost);
        }
        while (m_aCabinets.size() < static_cast<size_t>(count)) {
            Component* cabinet = edits->createComponent(Cabinet::kTableID);
            if (cabinet == nullptr)
                break;
            // New cabinets go in directly below the head, above those already there. The list is
            // rebuilt each round because the loop condition depends on its size.
            edits->insertComponent(cabinet, getNext(), false);
            updateSubCabinetsList();
        }
    }
    updateSubCabinetsList();
    // Records are matched by position, whichever cabinet held them before. If the run came out
    // shorter than the count, the records left over are skipped by endBlockRead.
    for (size_t i = 0; i < m_aCabinets.size() && i < static_cast<size_t>(count); ++i)
        m_aCabinets[i]->load(stream);
    block.endBlockRead();
}

bool CabinetHead::acceptsAsNextComponent(const Component*) const { return false; }

int CabinetHead::getNumImplicitSubComponents() const
{
    // Reports at least one even for an empty run, so that a caller going through the indices asks
    // for index 0 and getImplicitSubComponent creates the first cabinet.
    return std::max<int>(static_cast<int>(m_aCabinets.size()), 1);
}

Component* CabinetHead::getImplicitSubComponent(int index) const
{
    if (m_aCabinets.empty()) {
        // The new cabinet is listed here before it has a slot; repeated calls therefore return the
        // same one instead of creating more. It stays null when createCabinet refuses.
        if (Cabinet* cabinet = createCabinet())
            m_aCabinets.push_back(cabinet);
    }
    return index >= 0 && static_cast<size_t>(index) < m_aCabinets.size() ? m_aCabinets[index] : nullptr;
}

ComponentAudio* CabinetHead::createAudio() { return new CabinetHeadAudio(); }

ComponentUI* CabinetHead::createSmallUI() { return new CabinetHeadSmallUI(); }
ComponentUI* CabinetHead::createMidUI() { return new CabinetHeadMidBigUI(); }
ComponentUI* CabinetHead::createBigUI() { return new CabinetHeadMidBigUI(); }

CabinetHead::eSubCabStates CabinetHead::getSubCabState(int slot) const
{
    if (slot < 0 || slot >= kNumSubCabs)
        return eSubCabFree;
    return m_aSubCabStates[size_t(slot)].load(std::memory_order_relaxed);
}

void CabinetHead::setSubCabState(int slot, eSubCabStates state)
{
    // Numbers out of range are ignored, which lets callers pass the -1 of a cabinet without a
    // slot.
    if (slot >= 0 && slot < kNumSubCabs)
        m_aSubCabStates[size_t(slot)].store(state, std::memory_order_relaxed);
}

int CabinetHead::getFirstFreeSubCabID() const
{
    // The lowest free slot is taken, so a gap is filled first: with 0, 1 and 2 in use and 1 freed,
    // the next cabinet gets 1 wherever it stands in the run.
    for (int slot = 0; slot < kNumSubCabs; ++slot) {
        if (getSubCabState(slot) == eSubCabFree)
            return slot;
    }
    return -1;
}

int CabinetHead::getNumPluggedInSubCabs() const
{
    int count = 0;
    // Suspended cabinets count here, unlike in getNumActiveSubCabs.
    for (int slot = 0; slot < kNumSubCabs; ++slot)
        count += getSubCabState(slot) != eSubCabFree ? 1 : 0;
    return count;
}

int CabinetHead::getNumActiveSubCabs() const
{
    int count = 0;
    for (int slot = 0; slot < kNumSubCabs; ++slot)
        count += getSubCabState(slot) == eSubCabActive ? 1 : 0;
    return count;
}

bool CabinetHead::isRegistered(const Cabinet* cabinet) const
{
    // Both tests are needed: a cabinet can be listed without a slot, and one that was removed
    // keeps its old slot number.
    return cabinet->isSubCabIDSet() && std::find(m_aCabinets.begin(), m_aCabinets.end(), cabinet) != m_aCabinets.end();
}

void CabinetHead::registerCabinet(Cabinet* cabinet)
{
    // With all eight slots taken this is -1: the cabinet is left without a slot and no state
    // changes, but the list still includes it if it stands in the run.
    const int slot = getFirstFreeSubCabID();
    cabinet->setSubCabID(slot);
    setSubCabState(slot, eSubCabActive);
    updateSubCabinetsList();
}

Cabinet* CabinetHead::createCabinet() const
{
    RackEditLink* edits = rackEditsOf(this);
    if (edits == nullptr || getFirstFreeSubCabID() < 0)
        return nullptr;
    return static_cast<Cabinet*>(edits->createComponent(Cabinet::kTableID));
}

void CabinetHead::suspendSubCab(int slot) { setSubCabState(slot, eSubCabSuspended); }

void CabinetHead::resumeSubCab(int slot) { setSubCabState(slot, eSubCabActive); }

void CabinetHead::insertSubCabinet(Cabinet* source)
{
    RackEditLink* edits = rackEditsOf(this);
    Cabinet* copy = createCabinet();
    if (edits == nullptr || copy == nullptr)
        return;
    QZ::GP::MemoryStream record;
    record.init(QZ::GP::IStorage::eReadWrite, 128, 128);
    // The source's state travels through a stream in memory, which has to be rewound before the
    // copy can read it. The copy is inserted first and loaded afterwards, as in loadLocalPreset.
    source->save(record);
    record.getStorage()->seek(0, QZ::GP::IStorage::eFromBegin);
    edits->insertComponent(copy, source->getNext(), true);
    copy->load(record);
}

void CabinetHead::switchSlotOff(int slot)
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (auto* data = static_cast<CabinetHeadAudioData*>(getAudioData(blocker)))
        data->m_aKernel.setParamCabOn(slot, false);
}

void CabinetHead::removeSubCabinet(Cabinet* cabinet)
{
    switchSlotOff(cabinet->getSubCabID());
    const auto it = std::find(m_aCabinets.begin(), m_aCabinets.end(), cabinet);
    // Only a listed cabinet frees its slot, so a second call for the same one cannot free a slot
    // that has since gone to another.
    if (it != m_aCabinets.end()) {
        setSubCabState(cabinet->getSubCabID(), eSubCabFree);
        m_aCabinets.erase(it);
    }
    // When the removal leaves a single cabinet that is suspended, it is switched back on.
    if (m_aCabinets.size() == 1 && m_aCabinets.front()->isSuspended())
        m_aCabinets.front()->resume();
}

void CabinetHead::updateSubCabinetsList()
{
    m_aCabinets.clear();
    // The walk ends at the first component that is not a cabinet, so cabinets further down belong
    // to another run. The front of the list is the one directly below the head; slots are not
    // touched.
    for (Component* next = getNext(); next != nullptr && next->getComponentsTableID() == Cabinet::kTableID;
         next = next->getNext())
        m_aCabinets.push_back(static_cast<Cabinet*>(next));
}

} // namespace QZ::VANE::COMP
