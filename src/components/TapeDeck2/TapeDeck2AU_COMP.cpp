/*
 * Ties the tail deck to the head deck of the same rack. setupConnections() and onRecompile() each
 * look the head up anew through headDeck(): the first points inputs 2 and 3 at the head's side
 * outputs, the second hands over the head unit's request block, through which linked decks start
 * and stop together. doBuffer() then gives the rack pair and the head pair to the audio data,
 * which sums them.
 */
#include "src/components/TapeDeck2/TapeDeck2AU_COMP.h"

#include "src/components/TapeDeck1/TapeDeck1AU_COMP.h"
#include "src/components/TapeDeck1/TapeDeck1_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"

namespace QZ::VANE::COMP {

void TapeDeck2AU::registerParameters()
{
    TapeDeckAU::registerParameters();
    registerDeckParameter("pv");
    registerDeckParameter("pl");
    registerDeckParameter("st");
    registerDeckParameter("rec");
    registerDeckParameter("l");
    registerDeckParameter("pp");
    registerDeckParameter("ll");
    registerParameter<bool>(&m_aSyncToMasterAdaptor, "Sync To Master", "iS", CONV::on_off, true, false)
        ->setFlags(0x104);
    registerDeckParameter("ls");
    registerDeckParameter("le");
    registerDeckParameter("lsh");
    registerDeckParameter("leh");
    registerDeckParameter("rv");
    setTimeParametersWereAdded(kAddedYear, kAddedMonth, kAddedDay, kAddedHour, kAddedMinute);
    stampLoopHereButtons();
}

// Walks from the database over the sound database and the rack to the player, and gives null as
// soon as one link is absent.
Component* TapeDeck2AU::headDeck() const
{
    DB::Database* database = getDatabasePtr();
    DB::SoundDatabase* sound = database != nullptr ? database->getSoundDatabase() : nullptr;
    DB::Rack* rack = sound != nullptr ? sound->getRack() : nullptr;
    Component* head = rack != nullptr ? rack->getPlayer() : nullptr;
    // The ID test turns away a player that is no head deck before callers use its outputs or its
    // audio unit.
    return head != nullptr && head->getComponentsTableID() == TapeDeck1::kTableID ? head : nullptr;
}

void TapeDeck2AU::setupConnections()
{
    TapeDeckAU::setupConnections(); // inputs 0 and 1
    Component* component = getComponent();
    Component* head = headDeck();
    if (component == nullptr || head == nullptr)
        return;
    // One blocker covers fetching both decks' audio data and joining them, so the pointers are
    // used only while it is held.
    QZ::VANE::AUDIO::RackBlocker blocker;
    D* target = deck(blocker);
    ComponentAudioData* source = head->getAudioData(blocker);
    if (target == nullptr)
        return;
    // The index is the same on both sides: input 2 reads output 2, input 3 reads output 3. A head
    // without audio data leaves both inputs null.
    for (int i = 2; i < 4; ++i)
        target->m_pInputs[i] = source != nullptr ? source->virtualGetOutputPtr(i) : nullptr;
}

void TapeDeck2AU::onRecompile()
{
    TapeDeckAU::onRecompile();
    Component* head = headDeck();
    auto* headUnit = head != nullptr ? dynamic_cast<TapeDeck1AU*>(head->getAudio()) : nullptr;
    // Without a head deck the pointer is null, which also replaces one left from an earlier
    // compile; setSyncToMaster() then has no effect.
    TransportRequests* requests = headUnit != nullptr ? &headUnit->getTransportRequests() : nullptr;
    m_aInternalCopy.setTransportRequests(requests);
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (D* d = deck(blocker))
        d->setTransportRequests(requests);
}

int TapeDeck2AU::doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames)
{
    // The fade helper put silence where nothing feeds the inputs.
    D& d = *static_cast<D*>(data);
    d.setOffline(system != nullptr && system->m_bOffline);
    // Inputs 0-1 come from the rack, 2-3 from the head deck; the idle callback takes the same
    // pairs as raw pointers.
    return runBlock(data, d.m_pInputs, d.m_pInputs + 2, d.m_pOutputs, frames,
                    [&d](QZ::AB::AudioBlock& rack, QZ::AB::AudioBlock& head, QZ::AB::AudioBlock& out) {
                        d.doBuffer(rack, head, out);
                    },
                    [&d](uint32_t n) { d.doIdleBuffer(d.m_pInputs, d.m_pInputs + 2, d.m_pOutputs, n); });
}

void TapeDeck2AU::onControlRate(ComponentAudioData* data, AudioSystemData*)
{
    // The static cast relies on data being this unit's own audio data type.
    static_cast<D*>(data)->doControlRate();
}

} // namespace QZ::VANE::COMP
