// The rack's selection (the cut/copy/paste list) and the rack clipboard of
// one plug-in instance. The panels select components by clicking; a master
// and its implicit sub-components are always selected, copied and removed
// together; fixed and invisible components are never selected.
//
// Clipboard content (little-endian): a chunk block (item version 1) holding
// the counted S32 number of components and one chunk block per component in
// chain order, each with the counted U32 components-table ID followed by the
// component's save. It goes to the in-process clipboard under the rack
// components format ('KvRC'). Copy, cut, paste and clear are one undo step
// each and compile the rack once. User-interface thread only.
#pragma once

#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/database/BlockingUndoSubscriber_DB.h"
#include "src/database/DatabaseOwner_DB.h"

#include <set>
#include <vector>

namespace QZ::GP {
class Stream;
}
namespace QZ::VANE::COMP {
class Component;
}

namespace QZ::VANE::DB {

class Rack;

class RackSelection : public DatabaseOwner, public BlockingUndoSubscriber, public COMP::RackSelectionLink {
public:
    // The smallest entry: its block header and the table ID.
    static constexpr int64_t kMinEntryBytes = 24;

    void onDatabaseSet() override {}
    Database* getDatabasePtr() override { return DatabaseOwner::getDatabasePtr(); }

    // ---- the selection
    bool getComponentSelected(COMP::Component* component) const { return m_aSelection.count(component) != 0; }
    int getNumSelectedComponents() const { return static_cast<int>(m_aSelection.size()); }
    // The distinct masters in the chain of a selection of two or more.
    int getNumSelectedIndependentComponents() const;
    COMP::Component* getLastSelectedComponent() const { return m_pLastSelected; }
    // A click on a panel: toggles the component's master; without
    // `additive` everything else is deselected first.
    void onComponentSelection(COMP::Component* component, bool additive, bool);
    void insertComponentIntoCutCopyPasteList(COMP::Component* component);
    void removeComponentFromCutCopyPasteList(COMP::Component* component);
    // Drops members that left the chain, adds missing masters and
    // sub-components.
    void makeCutCopyPasteCollectionConsistant();
    void onSelectAll();

    // ---- the clipboard
    void createClipboardContent(QZ::GP::Stream& stream);
    void onCopy();
    void onCut();
    void onPaste();
    void onClear();
    // The paste itself, from content in a stream (the clipboard's, or
    // another instance's): damaged content ends it quietly, what was
    // inserted stays.
    void pasteContent(QZ::GP::Stream& stream);

    // ---- the framework's link
    bool getComponentSelected(Rack*, COMP::Component* component) override { return getComponentSelected(component); }
    void removeComponentFromCutCopyPasteList(Rack*, COMP::Component* component) override
    {
        removeComponentFromCutCopyPasteList(component);
    }

private:
    Rack* getRack();
    COMP::RackEditLink* getRackEdits();
    // The selected components in the chain, in chain order.
    std::vector<COMP::Component*> selectedInChainOrder();
    // Where a paste goes: null for the append position.
    COMP::Component* findPasteTarget();

    std::set<COMP::Component*> m_aSelection;
    COMP::Component* m_pLastSelected = nullptr;
};

} // namespace QZ::VANE::DB
