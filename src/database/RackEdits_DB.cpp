// The rack model's edits: every change of the chain is an undoable step,
// bracketed by suppression commands so that it compiles once.
#include "src/database/Rack_DB.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/HeadTailStation_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/InsertComponent_DB.h"
#include "src/database/MoveComponent_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/RememberComponent_DB.h"
#include "src/database/RemoveComponent_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/SurpressCompilation_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

#include <algorithm>
#include <string>

namespace QZ::VANE::DB {

using COMP::Component;

namespace {

// The action brings its own trailing space: "insert " and a component named Tuner give "insert
// Tuner". The component must not be null.
std::string editName(const char* action, const Component* component)
{
    return action + component->getComponentName();
}

} // namespace

// ---- the suppression scope

Rack::tSuppression::tSuppression(Rack& rack) : m_rRack(rack), m_bHeld(true)
{
    m_rRack.suppressRecompilation(true);
}

Rack::tSuppression::~tSuppression()
{
    if (!m_bHeld)
        return;
    try {
        m_rRack.suppressRecompilation(false);
    } catch (...) {
        // Left by an exception: the counter is lowered again; a failing
        // compile must not replace the exception on its way.
    }
}

// The edits end their scope with this call and not with the destructor, which swallows errors:
// here a failing compile reaches the caller.
void Rack::tSuppression::release()
{
    // Cleared first, because the destructor still runs when the next call throws and would lower
    // the counter a second time.
    m_bHeld = false;
    m_rRack.suppressRecompilation(false);
}

// The counter changes through commands, so an edit's undo step can hold the raising and the
// lowering one as a pair. For that the scope must lie inside the edit's transaction.
void Rack::suppressRecompilation(bool suppress)
{
    addTheCommand(new SurpressCompilation(this, suppress), eRackReadAccess);
}

// ---- inserting

void Rack::insertComponent(Component* component, Component* before, bool findAppendPosition, bool,
                           bool withImplicitSubComponents)
{
    if (component == nullptr || component == before)
        return;
    // A component already linked is moved instead. The flags play no part then, and moveComponent
    // turns a null target into the append place.
    if (isComponentInRack(component)) {
        moveComponent(component, before);
        return;
    }
    // Locals end in reverse order: the suppression goes while the rack is still locked, and the
    // lock goes before the transaction closes.
    QZ::PM::TransactionHelper transaction(this, editName("insert ", component).c_str());
    AUDIO::RackBlocker blocker;
    m_aAudioRack.block(blocker, eRackStructureEdit);
    const bool isNew = !component->isInitialized();
    if (isNew)
        configureNewComponent(component);
    tSuppression suppression(*this);
    if (before == nullptr && findAppendPosition)
        before = findPlaceToAppend(component);
    if (before != nullptr)
        doListInsertBefore(before, component, withImplicitSubComponents);
    else
        doListInsertLast(component, withImplicitSubComponents);
    // Done before the release, so that a compile started there meets a component with its sample
    // rate and values set and already resumed. The preset is loaded over the defaults, so it has
    // to come second.
    if (isNew) {
        COMP::ComponentAudio* audio = component->getAudio();
        Database* database = getDatabasePtr();
        audio->setSampleRate(database->getSampleRate(), database->getControlPeriod());
        audio->setDefaultParamValues();
        if (!m_bLoadingOrPasting)
            audio->loadFirstLocalPreset();
        component->resume();
    }
    suppression.release();
}

void Rack::appendComponent(Component* component, bool first, bool withImplicitSubComponents)
{
    if (component == nullptr)
        return;
    QZ::PM::TransactionHelper transaction(this, editName("append ", component).c_str());
    AUDIO::RackBlocker blocker;
    m_aAudioRack.block(blocker, eRackStructureEdit);
    // Takes the same lock and opens a transaction again on this thread, so both must allow
    // nesting. A component already in the rack is moved to its append place.
    insertComponent(component, nullptr, true, first, withImplicitSubComponents);
}

// Database, ID and rack are set before the parts are created and init() runs; parameters and
// modulators are registered after that. The component is remembered last, once it is complete.
void Rack::configureNewComponent(Component* component)
{
    if (component->isInitialized())
        return;
    QZ::PM::TransactionHelper transaction(this, editName("configure ", component).c_str());
    if (component->getDatabasePtr() == nullptr)
        announceDatabase(component);
    component->setID(static_cast<unsigned long>(incrementID()));
    component->setRack(this);
    component->createComponentParts();
    component->init();
    component->getAudio()->registerParameters();
    component->getAudio()->registerModulators();
    addTheCommand(new RememberComponent(component), eRackStructureEdit);
}

void Rack::insertImplicitSubComponents(Component* master, Component* before)
{
    AUDIO::RackBlocker blocker;
    m_aAudioRack.block(blocker, eRackStructureEdit);
    tSuppression suppression(*this);
    // Each part goes before the same target, which keeps their order: master M placed before X,
    // with parts S1 and S2, gives M, S1, S2, X.
    for (int i = 0; i < master->getNumImplicitSubComponents(); ++i) {
        if (Component* sub = master->getImplicitSubComponent(i))
            insertComponent(sub, before, false, false, true);
    }
    suppression.release();
}

// ---- the command layer

void Rack::doListInsertBefore(Component* before, Component* component, bool withImplicitSubComponents)
{
    QZ::PM::TransactionHelper transaction(this, "Insert Component");
    addTheCommand(new InsertComponent(this, component, before), eRackStructureEdit);
    if (withImplicitSubComponents)
        insertImplicitSubComponents(component, before);
}

void Rack::doListInsertLast(Component* component, bool withImplicitSubComponents)
{
    doListInsertBefore(nullptr, component, withImplicitSubComponents);
}

void Rack::doListMoveBefore(Component* before, Component* component)
{
    QZ::PM::TransactionHelper transaction(this, "Move Component");
    addTheCommand(new MoveComponent(this, component, before), eRackStructureEdit);
}

void Rack::doListRemove(Component* component)
{
    QZ::PM::TransactionHelper transaction(this, "Remove Component");
    // Told while the component is still in the chain, and inside the transaction, so that edits
    // made in answer belong to the same undo step.
    if (RealTimeControlDB* control = getDatabasePtr()->getRealTimeControlDB())
        control->onRemoveComponent(component);
    addTheCommand(new RemoveComponent(this, component), eRackStructureEdit);
}

void Rack::doComponentDestruction(Component* component)
{
    getDatabasePtr()->getComponentsDatabase()->deleteComponent(component, true, true);
}

// ---- moving

void Rack::collectMovedGroup(Component* component, std::vector<Component*>& group) const
{
    if (component->getSignalFlowMode() == 1) {
        // A split's A part takes everything up to its own Mix part along:
        // nested splits open (1) and close (2) on the way.
        int depth = 0;
        // Example: behind A1 stand X, A2, Y, M2, Z, M1. A2 raises depth to 1, M2 finds 1 and
        // lowers it to 0, M1 finds 0 and ends the walk, so all six are taken. Without a matching
        // Mix part the rest of the chain is taken.
        for (Component* c = component->getNext(); c != nullptr; c = c->getNext()) {
            group.push_back(c);
            const int mode = c->getSignalFlowMode();
            if (mode == 1)
                ++depth;
            else if (mode == 2 && depth-- == 0)
                return;
        }
        return;
    }
    for (int i = 0; i < component->getNumImplicitSubComponents(); ++i) {
        if (Component* sub = component->getImplicitSubComponent(i))
            group.push_back(sub);
    }
}

std::vector<Component*> Rack::collectFollowers(Component* component, std::vector<Component*>& members) const
{
    std::vector<Component*> followers;
    // The list must come in with the component and its group, since each follower is looked for
    // directly behind its last member. The first mismatch ends the search: with F1 and F2 expected
    // and C, F1, T, F2 in the chain, only F1 follows.
    for (int i = 0; i < component->getNumAutoFollowingComponents(); ++i) {
        Component* next = members.back()->getNext();
        if (next == nullptr || next->getComponentsTableID() != component->getAutoFollowingComponentID(i))
            break;
        followers.push_back(next);
        members.push_back(next);
        collectMovedGroup(next, members);
    }
    return followers;
}

void Rack::moveComponent(Component* component, Component* before)
{
    if (component == nullptr)
        return;
    if (before == nullptr)
        before = findPlaceToAppend(component);
    // A target inside the moved group would link the group before one of
    // its own members.
    std::vector<Component*> group{component};
    collectMovedGroup(component, group);
    const std::vector<Component*> followers = collectFollowers(component, group);
    if (before != nullptr && std::find(group.begin(), group.end(), before) != group.end())
        return;
    // Right behind its own followers the component already stands.
    if (!followers.empty() && before == group.back()->getNext())
        return;
    // The early returns lie above this line, so the moves they catch add no undo step, take no
    // lock and start no compile.
    QZ::PM::TransactionHelper transaction(this, editName("move ", component).c_str());
    AUDIO::RackBlocker blocker;
    m_aAudioRack.block(blocker, eRackStructureEdit);
    tSuppression suppression(*this);
    // Example: C, F1, F2, X, Y with C moved before Y. The steps give F1, F2, X, C, Y, then F2, X,
    // C, F1, Y, then X, C, F1, F2, Y.
    doListMoveBefore(before, component);
    // Each follower, with its own group, lands before the same target: right
    // behind the component and the followers moved before it.
    for (Component* follower : followers)
        doListMoveBefore(before, follower);
    suppression.release();
}

// ---- removing

void Rack::removeComponent(Component* component, bool)
{
    if (component == nullptr || !isComponentInRack(component))
        return;
    QZ::PM::TransactionHelper transaction(this, editName("remove ", component).c_str());
    AUDIO::RackBlocker blocker;
    m_aAudioRack.block(blocker, eRackStructureEdit);
    tSuppression suppression(*this);
    // Parts go first, while the master that lists them still exists. A missing part, or one no
    // longer in the rack, is passed over by the check at the top.
    for (int i = component->getNumImplicitSubComponents() - 1; i >= 0; --i)
        removeComponent(component->getImplicitSubComponent(i), false);
    doListRemove(component);
    doComponentDestruction(component);
    suppression.release();
}

void Rack::removeNonFixComponents()
{
    AUDIO::RackBlocker blocker;
    m_aAudioRack.block(blocker, eRackStructureEdit);
    // Each round searches again from the head, because a removal also destroys the component's
    // parts and a kept next pointer could dangle. This pointer is only compared, never followed.
    Component* previous = nullptr;
    for (;;) {
        Component* user = m_pFirst;
        while (user != nullptr && user->isFix())
            user = user->getNext();
        // A component that stays in the chain would be found forever.
        if (user == nullptr || user == previous)
            return;
        removeComponent(user, false);
        previous = user;
    }
}

void Rack::clearRack()
{
    // The outer transaction and suppression gather the single removals, which open their own, into
    // one undo step and one compile.
    QZ::PM::TransactionHelper transaction(this, "Clear Rack");
    tSuppression suppression(*this);
    removeNonFixComponents();
    suppression.release();
}

// ---- recompilation

void Rack::onStructureChange(bool notifyUserInterface)
{
    Database* database = getDatabasePtr();
    if (database == nullptr || !canCompile())
        return;
    // The preset volume is linked into the chain just for the compile, so postCompile has to
    // follow on both ways out, or it would stay among the components that edits walk over.
    preCompile();
    try {
        m_aAudioRack.compile();
    } catch (...) {
        postCompile();
        throw;
    }
    postCompile();
    // Reached only after a successful compile. The flag silences the user interface alone; the
    // edit buffer is marked either way.
    UIDatabaseBase* ui = database->getUIDatabase();
    if (notifyUserInterface && ui != nullptr)
        ui->onStructureChanged();
    if (SoundDatabase* sound = database->getSoundDatabase())
        sound->markEditBufferModified();
}

void Rack::preCompile()
{
    Component* presetVolume = getPresetVolumeComponent();
    Component* ampAnalyser = getAmpAnalyser();
    for (Component* placed : {presetVolume, ampAnalyser}) {
        if (placed != nullptr && isComponentInRack(placed))
            unlink(placed);
    }
    // c: where the preset volume goes (the first fixed component after a
    // user component, or a loop machine at the tail); a: where the amp
    // analyser goes (behind the leading fixed components).
    Component* a = m_pFirst;
    Component* c = m_pFirst;
    // Example: fixed F1, F2, user U1, U2, fixed F3. F1 and F2 move a on to U1; F3 has a user
    // component before it, so the loop stops with c at F3. The result is F1, F2, analyser, U1, U2,
    // volume, F3.
    for (; c != nullptr; c = c->getNext()) {
        if (c->isFix()) {
            if (c->getPrevItem() != nullptr && !c->getPrevItem()->isFix())
                break;
            a = c->getNext();
        }
        if (getHeadTailState(c) == COMP::HeadTailStation::eTail)
            break;
    }
    if (c == nullptr) {
        // Both before tape deck 2; in a rack without it, where appending
        // puts them.
        c = getSecondPlayer();
        if (c == nullptr && (presetVolume != nullptr || ampAnalyser != nullptr))
            c = findPlaceToAppend(presetVolume != nullptr ? presetVolume : ampAnalyser);
        a = c;
    }
    if (presetVolume != nullptr)
        linkBefore(presetVolume, c);
    if (ampAnalyser != nullptr)
        linkBefore(ampAnalyser, a);
}

void Rack::postCompile()
{
    // The amp analyser stays linked; the next preCompile takes it out and places it anew.
    Component* presetVolume = getPresetVolumeComponent();
    if (presetVolume != nullptr && isComponentInRack(presetVolume))
        unlink(presetVolume);
}

} // namespace QZ::VANE::DB
