/*
 * Keeps the set of selected rack components and moves them to and from the clipboard. Clicks and
 * select-all change the set a master at a time, together with the sub-components below it. Copy
 * and clear first make the set agree with the chain, since components may have left it in the
 * meantime; copy then writes a chunk block, and paste reads one back, creating and inserting the
 * components as it goes. The component clicked last is remembered apart from the set and decides
 * where a paste goes. The operations that change the rack pause its recompilation until they are
 * done.
 */
#include "src/database/RackSelection_DB.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "src/Products/Korvane/KorvaneAppModuleBase_APP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/pm/Undo/TransactionHelper_PM.h"
#include "uia/src/Services/ClipBoard_UIA.h"

#include <algorithm>
#include <exception>

namespace QZ::VANE::DB {

using COMP::Component;

namespace {

// The argument must not be null. Callers compare the result with the component itself, and a
// difference means that the component is an implicit part of another one.
Component* masterOf(Component* component)
{
    return const_cast<Component*>(component->getMasterForImplictComponent());
}

// The rack components format; registered by the application module, or
// here when the program runs without one.
const QZ::UIA::ClipBoardFormat& clipboardFormat()
{
    using Module = APP::KorvaneAppModuleBase;
    // Being a function-local static, this is registered once, on the first call, even when the
    // module's format is the one returned. A type of 0 marks the module's format as not
    // registered.
    static const QZ::UIA::ClipBoardFormat fallback =
        QZ::UIA::ClipBoard::registerFormat("Korvane::Rack::Components", long(Module::kComponentsClipboardType));
    const QZ::UIA::ClipBoardFormat& registered = Module::getRackComponentsClipboardFormat();
    return registered.type != 0 ? registered : fallback;
}

void initContentStream(QZ::GP::MemoryStream& stream)
{
    stream.init(QZ::GP::IStorage::eReadWrite, 0, 128);
    stream.setByteOrder(QZ::GP::Endian::eLittleEndian);
}

} // namespace

// Null while there is no database or no sound database, so callers test the result before they
// touch the chain.
Rack* RackSelection::getRack()
{
    Database* database = getDatabasePtr();
    SoundDatabase* sound = database != nullptr ? database->getSoundDatabase() : nullptr;
    return sound != nullptr ? sound->getRack() : nullptr;
}

COMP::RackEditLink* RackSelection::getRackEdits()
{
    COMP::DatabaseLink* link = COMP::DatabaseLink::of(getDatabasePtr());
    return link != nullptr ? link->getRackEdits() : nullptr;
}

// ---- the selection

int RackSelection::getNumSelectedIndependentComponents() const
{
    // A selection of none or one is returned as it is, without asking the rack. From two on,
    // masters are counted: one master selected with its two sub-components is three members but
    // gives 1. Without a rack the count is 0.
    if (m_aSelection.size() < 2)
        return static_cast<int>(m_aSelection.size());
    Rack* rack = const_cast<RackSelection*>(this)->getRack();
    std::set<Component*> masters;
    for (Component* member : m_aSelection) {
        Component* master = masterOf(member);
        if (rack != nullptr && rack->isComponentInRack(master))
            masters.insert(master);
    }
    return static_cast<int>(masters.size());
}

void RackSelection::onComponentSelection(Component* component, bool additive, bool)
{
    if (component == nullptr)
        return;
    Component* master = masterOf(component);
    if (master->isFix() || !master->isComponentVisible())
        return;
    // A plain click starts a new selection.
    if (!additive)
        m_aSelection.clear();
    // After a plain click the set is empty here, so the master is always inserted; only an
    // additive click can deselect. Clicking the sole selected component again without the modifier
    // therefore leaves it selected.
    if (getComponentSelected(master))
        removeComponentFromCutCopyPasteList(master);
    else
        insertComponentIntoCutCopyPasteList(master);
    // This is the component clicked, not its master, and it is noted even when the click
    // deselected it. findPasteTarget turns it into a place in the chain.
    m_pLastSelected = component;
}

void RackSelection::insertComponentIntoCutCopyPasteList(Component* component)
{
    if (component == nullptr)
        return;
    // Parts are added recursively, so sub-components of sub-components come along. The set
    // swallows duplicates.
    m_aSelection.insert(component);
    for (int i = 0; i < component->getNumImplicitSubComponents(); ++i)
        insertComponentIntoCutCopyPasteList(component->getImplicitSubComponent(i));
}

void RackSelection::removeComponentFromCutCopyPasteList(Component* component)
{
    if (component == nullptr)
        return;
    m_aSelection.erase(component);
    for (int i = 0; i < component->getNumImplicitSubComponents(); ++i)
        removeComponentFromCutCopyPasteList(component->getImplicitSubComponent(i));
}

void RackSelection::makeCutCopyPasteCollectionConsistant()
{
    Rack* rack = getRack();
    // The loop erases from and inserts into the selection, so it walks a copy. Without a rack
    // every member is dropped.
    const std::set<Component*> members = m_aSelection;
    for (Component* member : members) {
        // Tested before anything is asked of the member, which may have left the rack since it was
        // selected.
        if (rack == nullptr || !rack->isComponentInRack(member)) {
            m_aSelection.erase(member);
            continue;
        }
        Component* master = masterOf(member);
        if (master != member && !getComponentSelected(master))
            insertComponentIntoCutCopyPasteList(master);
        for (int i = 0; i < member->getNumImplicitSubComponents(); ++i) {
            Component* sub = member->getImplicitSubComponent(i);
            if (sub != nullptr && !getComponentSelected(sub))
                insertComponentIntoCutCopyPasteList(sub);
        }
    }
}

void RackSelection::onSelectAll()
{
    Rack* rack = getRack();
    if (rack == nullptr)
        return;
    QZ::PM::TransactionHelper transaction(this, "Select All Components");
    for (Component* c = rack->getComponentList(); c != nullptr; c = c->getNext()) {
        // onComponentSelection toggles, so selected components must be skipped. With a master M
        // and its part S, the call for M selects both; a further call for S would find M selected
        // and remove both again.
        if (!getComponentSelected(c))
            onComponentSelection(c, true, false);
    }
    makeCutCopyPasteCollectionConsistant();
}

// ---- the clipboard

std::vector<Component*> RackSelection::selectedInChainOrder()
{
    std::vector<Component*> ordered;
    Rack* rack = getRack();
    // The set is ordered by pointer value, so the chain is walked instead to get a stable,
    // meaningful order.
    for (Component* c = rack != nullptr ? rack->getComponentList() : nullptr; c != nullptr; c = c->getNext()) {
        if (getComponentSelected(c))
            ordered.push_back(c);
    }
    return ordered;
}

void RackSelection::createClipboardContent(QZ::GP::Stream& stream)
{
    QZ::PM::TransactionHelper transaction(this, "Copy Components");
    makeCutCopyPasteCollectionConsistant();
    const std::vector<Component*> components = selectedInChainOrder();
    ChunkBlockWrite block(&stream, 1);
    // The count comes from the same list as the entries, so the two agree. An empty selection
    // gives a valid block with count 0.
    block << static_cast<int32_t>(components.size());
    for (Component* component : components) {
        ChunkBlockWrite entry(&stream, 1);
        entry << static_cast<uint32_t>(component->getComponentsTableID());
        component->save(stream);
        entry.endBlockWrite();
    }
    block.endBlockWrite();
}

void RackSelection::onCopy()
{
    QZ::PM::TransactionHelper transaction(this, "Copy Components");
    QZ::GP::MemoryStream stream;
    initContentStream(stream);
    createClipboardContent(stream);
    QZ::UIA::ClipBoard::setData(clipboardFormat(), stream);
}

void RackSelection::onCut()
{
    QZ::PM::TransactionHelper transaction(this, "Cut Components");
    COMP::RecompilationPause pause(getRackEdits());
    // Copying must come first: onClear takes the components out of the chain, and only components
    // in the chain are written.
    onCopy();
    onClear();
    pause.release();
}

void RackSelection::onClear()
{
    Rack* rack = getRack();
    if (rack == nullptr)
        return;
    QZ::PM::TransactionHelper transaction(this, "Clear Selected Components");
    COMP::RecompilationPause pause(getRackEdits());
    makeCutCopyPasteCollectionConsistant();
    // A copy again, because the selection can be changed through the framework's link while
    // components are being removed.
    const std::set<Component*> members = m_aSelection;
    for (Component* member : members) {
        // Members removed with their master are no longer in the chain.
        if (!rack->isComponentInRack(member))
            continue;
        Component* master = masterOf(member);
        if (rack->isComponentInRack(master))
            rack->removeComponent(master, false);
    }
    pause.release();
}

Component* RackSelection::findPasteTarget()
{
    Rack* rack = getRack();
    Component* target = m_pLastSelected;
    // The remembered pointer may be out of date, so the chain is asked about it before the
    // component itself is. A failed test forgets it, and the paste appends.
    if (target == nullptr || rack == nullptr || !rack->isComponentInRack(target) || target->isFix()) {
        m_pLastSelected = nullptr;
        return nullptr;
    }
    return target->isUnityWithImplictComponents() ? masterOf(target) : target;
}

void RackSelection::onPaste()
{
    QZ::PM::TransactionHelper transaction(this, "Paste Components");
    COMP::RecompilationPause pause(getRackEdits());
    const QZ::UIA::ClipBoardFormat& format = clipboardFormat();
    if (QZ::UIA::ClipBoard::containsFormat(format)) {
        QZ::GP::MemoryStream stream;
        initContentStream(stream);
        if (QZ::UIA::ClipBoard::getData(format, stream)) {
            stream.setByteOrder(QZ::GP::Endian::eLittleEndian);
            pasteContent(stream);
        }
    }
    pause.release();
}

void RackSelection::pasteContent(QZ::GP::Stream& stream)
{
    Rack* rack = getRack();
    Database* database = getDatabasePtr();
    if (rack == nullptr || database == nullptr || stream.getStorage() == nullptr)
        return;
    Component* target = findPasteTarget();
    ComponentsDatabase* registry = database->getComponentsDatabase();
    // Cleared on every way out of the paste.
    struct PastingFlag {
        // Declared outside the try block, so the flag stays set until the function is left, also
        // after a caught exception.
        Rack& rack;
        explicit PastingFlag(Rack& r) : rack(r) { rack.setLoadingOrPasting(true); }
        ~PastingFlag() { rack.setLoadingOrPasting(false); }
    } flag(*rack);
    try {
        stream.getStorage()->seek(0, QZ::GP::IStorage::eFromBegin);
        ChunkBlockRead block(&stream);
        int32_t count = 0;
        const int64_t room = block.getEndPos() - block.getStartPos();
        // Checked before anything is created. Each entry takes at least kMinEntryBytes, so a block
        // with 100 bytes of room can hold 4 entries (100 / 24), and a count of 5 is refused.
        if (!(block >> count) || count < 0 || count > room / kMinEntryBytes)
            return;
        for (int32_t i = 0; i < count; ++i) {
            ChunkBlockRead entry(&stream);
            uint32_t id = 0;
            entry >> id;
            // ID 0 and IDs that would turn negative as an int create nothing; the entry is then
            // only closed.
            Component* component =
                id != 0 && id <= 0x7FFFFFFFu ? registry->createComponent(static_cast<int>(id)) : nullptr;
            if (component != nullptr && component->isFix()) {
                // Fixed components exist once per rack: an entry of one is
                // passed over like an unknown type.
                registry->deleteComponent(component, false, false);
                component = nullptr;
            }
            if (component != nullptr) {
                // Every entry is inserted with the same target, and each component is in the rack
                // before it loads its state.
                rack->insertComponent(component, target, target == nullptr, false, false);
                component->load(stream);
            }
            // Closing also moves past state nobody read, so the next entry starts in the right
            // place after one that was passed over.
            entry.endBlockRead();
        }
        block.endBlockRead();
    } catch (const ChunkBlockError&) {
        // Damaged content ends the paste; what was inserted stays.
    } catch (const std::exception&) {
        // A component that cannot take its state ends it the same way.
    }
}

} // namespace QZ::VANE::DB
