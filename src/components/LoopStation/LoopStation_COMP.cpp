#include "src/components/LoopStation/LoopStation_COMP.h"

#include "src/components/LoopStation/LoopStationAU_COMP.h"
#include "src/components/LoopStation/LoopStationBigUI_COMP.h"
#include "src/components/LoopStation/LoopStationSmallUI_COMP.h"

#include "src/database/ChunkBlock_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_DB.h"

#include "ab/src/SessionFiles_AB.h"
#include "gp/src/Common/Stream_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "gp/src/Files/FileName_GP.h"

namespace QZ::VANE::COMP {

LoopStation::LoopStation() { initViewMode(eBig); }

ComponentAudio* LoopStation::createAudio() { return new LoopStationAU(); }
ComponentUI* LoopStation::createSmallUI() { return new LoopStationSmallUI(); }
ComponentUI* LoopStation::createMidUI() { return new LoopStationMidUI(); }
ComponentUI* LoopStation::createBigUI() { return new LoopStationBigUI(); }

namespace {

// The host's session files of the machine's database; null without.
QZ::AB::SessionFiles* sessionFilesOf(const QZ::VANE::DB::Database* database)
{
    return database != nullptr ? database->getSessionFiles() : nullptr;
}

// The copy a restore checks a state in before it restores it: a database
// of no audio class of its own, read during a host's state call. It never
// refuses a state for its loops, so it leaves their file alone.
bool isStagingCopy(const QZ::VANE::DB::Database* database)
{
    return database != nullptr && database->getIInstrument() == nullptr &&
           QZ::AB::SessionFiles::ofStateCall() != nullptr;
}

} // namespace

void LoopStation::save(QZ::GP::Stream& stream)
{
    Component::save(stream);
    QZ::AB::SessionFiles* session = sessionFilesOf(getDatabasePtr());
    QZ::GP::FileName loops;
    if (!QZ::AB::SessionFiles::inUserSettings()) { // the user's settings name no loops: they are the session's
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (auto* data = dynamic_cast<LoopStationAudioData*>(getAudioData(blocker)))
            loops = data->saveForState(session);
    }
    // The place word carries a flag when the loops' file name follows, so
    // states without recorded loops keep the layout they always had; and
    // another when the host's session path of the file follows the name
    // (only the host's own save maps paths).
    const bool named = loops.isFile();
    const std::string abstract =
        named && session != nullptr ? session->abstractPath(loops.getSystemPath(false)) : "";
    uint32_t word = static_cast<uint32_t>(m_headTailState);
    word |= named ? kLoopFileFollows : 0u;
    word |= abstract.empty() ? 0u : kSessionPathFollows;
    stream.writeU32(word);
    if (named)
        loops.write(stream);
    if (!abstract.empty())
        stream.writeString(abstract);
}

void LoopStation::load(QZ::GP::Stream& stream)
{
    Component::load(stream);
    QZ::GP::IStorage* storage = stream.getStorage();
    const int64_t before = storage != nullptr ? storage->getPos() : 0;
    const uint32_t word = stream.readU32();
    const uint32_t state = word & ~(kLoopFileFollows | kSessionPathFollows);
    const bool named = (word & kLoopFileFollows) != 0;
    if (storage == nullptr || storage->getPos() - before != 4 || state > eTail ||
        (!named && (word & kSessionPathFollows) != 0))
        throw QZ::VANE::DB::ChunkBlockError();
    QZ::GP::FileName loops;
    if (named && !loops.read(stream))
        throw QZ::VANE::DB::ChunkBlockError();
    std::string abstract;
    if ((word & kSessionPathFollows) != 0) {
        abstract = stream.readString();
        if (!stream.isOk() || abstract.empty())
            throw QZ::VANE::DB::ChunkBlockError();
    }
    m_headTailState = static_cast<int32_t>(state);
    // Older user settings may name loops of another session.
    if (!loops.isFile() || isStagingCopy(getDatabasePtr()) || QZ::AB::SessionFiles::inUserSettings())
        return;
    // The session's own path first: the session may have moved since.
    if (QZ::AB::SessionFiles* session = sessionFilesOf(getDatabasePtr()); session != nullptr && !abstract.empty()) {
        const std::string absolute = session->absolutePath(abstract);
        QZ::GP::FileName inSession;
        if (!absolute.empty()) {
            inSession.setFullFromSystemPath(absolute);
            if (inSession.isFile() && QZ::GP::FileManager::existsFile(inSession))
                loops = inSession;
        }
    }
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (auto* data = dynamic_cast<LoopStationAudioData*>(getAudioData(blocker)))
        data->loadFromState(loops);
}

int LoopStation::numNonFixInRack() const { return hasRack() ? getRack()->getNumNonFixComponents() : 0; }

Component* LoopStation::getPrevUnFixComp() const
{
    Component* c = getPrevItem();
    while (c != nullptr && c->isFix())
        c = c->getPrevItem();
    return c;
}

Component* LoopStation::getNextUnFixComp() const
{
    Component* c = getNextItem();
    while (c != nullptr && c->isFix())
        c = c->getNextItem();
    return c;
}

int32_t LoopStation::guessHeadTailState() const
{
    if (m_headTailState == eUnknown && numNonFixInRack() > 0)
        m_headTailState = getPrevUnFixComp() != nullptr ? eTail : eHead;
    return m_headTailState;
}

void LoopStation::updateHeadTailState()
{
    if (getPrevUnFixComp() != nullptr)
        m_headTailState = eTail;
    else if (getNextUnFixComp() != nullptr)
        m_headTailState = eHead;
}

bool LoopStation::acceptsNeighbour(const Component* offered, const Component* nearestUnfixed,
                                   const Component* immediate, int32_t acceptingState) const
{
    const int32_t state = guessHeadTailState();
    if (state == acceptingState)
        return true;
    if (offered != nullptr && offered->getComponentsTableID() == kTableID)
        return true;
    if (nearestUnfixed == immediate)
        return true;
    return state == eUnknown && numNonFixInRack() == 0;
}

bool LoopStation::acceptsAsPrevComponent(const Component* component) const
{
    return acceptsNeighbour(component, getPrevUnFixComp(), getPrevItem(), eTail);
}

bool LoopStation::acceptsAsNextComponent(const Component* component) const
{
    return acceptsNeighbour(component, getNextUnFixComp(), getNextItem(), eHead);
}

bool LoopStation::canBeDroppedBefore(const Component* other) const
{
    if (other == nullptr || other == this)
        return false;
    if (other->isFix())
        return true;
    const Component* previous = other->getPrevItem();
    return previous != nullptr && previous->isFix();
}

} // namespace QZ::VANE::COMP
