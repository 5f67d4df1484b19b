#include "dsp/src/TimeInfoManager_DSP.h"

#include "ab/src/TimeInfo_AB.h"

#include <algorithm>
#include <cmath>

namespace QZ::DSP {

// One published set of the three lists. The feeding thread only reads the
// lists; the serials say up to which tempo and position change every
// listener in them has been told (written by the feeding thread after each
// send, read by registration when it builds the next set).
struct TimeInfoManager::tLists {
    tListenerList position;
    tListenerList tempo;
    tListenerList timeInfo;
    uint64_t generation = 0;
    std::atomic<uint64_t> tempoSerial{1};
    std::atomic<uint64_t> positionSerial{1};
};

// One call of the feeding thread: marks the thread as inside (so that the
// lists it reads are not freed) and takes up newly published lists,
// bringing their listeners up to the current tempo and position.
class TimeInfoManager::tPass {
public:
    explicit tPass(TimeInfoManager& manager) : m_manager(manager)
    {
        if (m_manager.m_iPassDepth++ == 0)
            m_manager.m_uPasses.fetch_add(1, std::memory_order_seq_cst);
        m_manager.countFeed();
        m_pLists = m_manager.m_pPublished.load(std::memory_order_seq_cst);
        if (m_pLists->generation != m_manager.m_uTakenGeneration) {
            m_manager.m_uTakenGeneration = m_pLists->generation;
            if (m_pLists->tempoSerial.load(std::memory_order_relaxed) !=
                m_manager.m_uTempoSerial.load(std::memory_order_relaxed))
                m_manager.sendBPM(*m_pLists);
            if (m_pLists->positionSerial.load(std::memory_order_relaxed) !=
                m_manager.m_uPositionSerial.load(std::memory_order_relaxed))
                m_manager.sendPosition(*m_pLists);
        }
    }
    ~tPass()
    {
        // One feeding thread counts the passes: its exit needs a release
        // store, no locked addition.
        if (--m_manager.m_iPassDepth == 0)
            m_manager.m_uPasses.store(m_manager.m_uPasses.load(std::memory_order_relaxed) + 1,
                                      std::memory_order_release);
    }
    tPass(const tPass&) = delete;
    tPass& operator=(const tPass&) = delete;

    tLists& lists() const { return *m_pLists; }

private:
    TimeInfoManager& m_manager;
    tLists* m_pLists;
};

TimeInfoManager::TimeInfoManager() : m_pPublished(new tLists) {}

TimeInfoManager::~TimeInfoManager()
{
    for (const tRetired& r : m_retired)
        delete r.lists;
    delete m_pPublished.load(std::memory_order_relaxed);
}

// Builds the next lists from the published ones, lets change edit them,
// publishes them and retires the old ones.
template <class Edit> void TimeInfoManager::edit(Edit&& change)
{
    std::lock_guard<std::mutex> lock(m_editLock);
    reclaimRetired();
    const tLists* current = m_pPublished.load(std::memory_order_acquire);
    auto* next = new tLists;
    next->position = current->position;
    next->tempo = current->tempo;
    next->timeInfo = current->timeInfo;
    next->generation = m_uNextGeneration++;
    next->tempoSerial.store(current->tempoSerial.load(std::memory_order_relaxed), std::memory_order_relaxed);
    next->positionSerial.store(current->positionSerial.load(std::memory_order_relaxed), std::memory_order_relaxed);
    change(*next);
    tLists* old = m_pPublished.exchange(next, std::memory_order_seq_cst);
    // After the exchange: a block that reads the new revision takes up the
    // new lists.
    noteListenersChanged();
    retire(old, m_uPasses.load(std::memory_order_seq_cst));
    reclaimRetired();
}

// Whether the feeding thread may be calling the listener now: it stands in
// the published lists or in replaced ones the feeding thread may still read.
bool TimeInfoManager::isReachable(const TimeInfoListener* listener) const
{
    auto in = [listener](const tLists& lists) {
        for (const tListenerList* list : {&lists.position, &lists.tempo, &lists.timeInfo})
            if (std::find(list->begin(), list->end(), listener) != list->end())
                return true;
        return false;
    };
    if (in(*m_pPublished.load(std::memory_order_acquire)))
        return true;
    return std::any_of(m_retired.begin(), m_retired.end(), [&](const tRetired& r) { return in(*r.lists); });
}

// Lists replaced while the feeding thread was outside (an even count) can
// no longer be reached: its next call reads the new ones. Otherwise they
// wait until the count has moved on from the mark.
void TimeInfoManager::retire(tLists* lists, uint64_t passMark)
{
    if (passMark % 2 == 0)
        delete lists;
    else
        m_retired.push_back({lists, passMark});
}

void TimeInfoManager::reclaimRetired()
{
    const uint64_t passes = m_uPasses.load(std::memory_order_acquire);
    auto done = std::remove_if(m_retired.begin(), m_retired.end(), [passes](const tRetired& r) {
        if (passes == r.passMark)
            return false;
        delete r.lists;
        return true;
    });
    m_retired.erase(done, m_retired.end());
}

void TimeInfoManager::registerListener(TimeInfoListener* listener)
{
    if (listener == nullptr)
        return;
    edit([&](tLists& next) {
        const unsigned aspects = listener->getTimeInfoAspects();
        // A listener the feeding thread may be calling right now (the same
        // audio data registered again) is not called from here: the feeding
        // thread tells it the current state when it takes up these lists.
        if (isReachable(listener)) {
            if (aspects & TimeInfoListener::eTempo)
                next.tempoSerial.store(kNeverTold, std::memory_order_relaxed);
            if (aspects & TimeInfoListener::ePosition)
                next.positionSerial.store(kNeverTold, std::memory_order_relaxed);
        } else {
            tellCurrentState(*listener, aspects, next);
        }
        if (aspects & TimeInfoListener::eTempo)
            next.tempo.push_back(listener);
        if (aspects & TimeInfoListener::ePosition)
            next.position.push_back(listener);
        if (aspects & TimeInfoListener::eWholeTimeInfo)
            next.timeInfo.push_back(listener);
    });
}

// Tells a listener that no thread calls yet the current state, before the
// feeding thread can see it; the lists' serials keep what it was told, so
// that a change made meanwhile is sent when the lists are taken up.
void TimeInfoManager::tellCurrentState(TimeInfoListener& listener, unsigned aspects, tLists& next) const
{
    // The serials first: values read after them are at least as new.
    const uint64_t tempoSerial = m_uTempoSerial.load(std::memory_order_acquire);
    const uint64_t positionSerial = m_uPositionSerial.load(std::memory_order_acquire);
    if (aspects & TimeInfoListener::eTempo) {
        listener.onBPMChanged(getBPM());
        next.tempoSerial.store(std::min(next.tempoSerial.load(std::memory_order_relaxed), tempoSerial),
                               std::memory_order_relaxed);
    }
    if (aspects & TimeInfoListener::ePosition) {
        listener.onPositionChanged(getPosition(), isPlaying());
        next.positionSerial.store(std::min(next.positionSerial.load(std::memory_order_relaxed), positionSerial),
                                  std::memory_order_relaxed);
    }
    // Registration runs outside the feeding thread's calls: no record.
    if (aspects & TimeInfoListener::eWholeTimeInfo)
        listener.onTimeInfoChanged(nullptr);
}

void TimeInfoManager::unregisterListener(TimeInfoListener* listener)
{
    if (listener == nullptr)
        return;
    edit([&](tLists& next) {
        auto removeFrom = [listener](tListenerList& list) {
            list.erase(std::remove(list.begin(), list.end(), listener), list.end());
        };
        const unsigned aspects = listener->getTimeInfoAspects();
        if (aspects & TimeInfoListener::eTempo)
            removeFrom(next.tempo);
        if (aspects & TimeInfoListener::ePosition)
            removeFrom(next.position);
        if (aspects & TimeInfoListener::eWholeTimeInfo)
            removeFrom(next.timeInfo);
    });
}

void TimeInfoManager::unregisterAll()
{
    edit([](tLists& next) {
        next.position.clear();
        next.tempo.clear();
        next.timeInfo.clear();
    });
}

void TimeInfoManager::setTimeInfo(const QZ::AB::TimeInfo* info)
{
    if (!isSyncedToAB() || info == nullptr)
        return;
    tPass pass(*this);
    m_pCurrentTimeInfo = info;
    m_bPlaying.store((info->flags & QZ::AB::TimeInfo::ePlaying) != 0, std::memory_order_relaxed);

    // A NaN or infinite value from the host is not taken: listeners would
    // turn it into coefficients and phases that never recover.
    const double tempo = static_cast<double>(info->tempo);
    if (std::isfinite(tempo) && std::fabs(tempo - getBPM()) > kChangeThreshold) {
        m_dTempo.store(tempo, std::memory_order_relaxed);
        m_uTempoSerial.fetch_add(1, std::memory_order_release);
        sendBPM(pass.lists());
    }
    const double position = info->position.position;
    if (std::isfinite(position) && std::fabs(position - getPosition()) > kChangeThreshold) {
        m_dPosition.store(position, std::memory_order_relaxed);
        m_uPositionSerial.fetch_add(1, std::memory_order_release);
        sendPosition(pass.lists());
    }
    sendTimeInfo(pass.lists());
    m_pCurrentTimeInfo = nullptr;
}

void TimeInfoManager::setBPM(double bpm)
{
    tPass pass(*this);
    m_dTempo.store(bpm, std::memory_order_relaxed);
    m_uTempoSerial.fetch_add(1, std::memory_order_release);
    sendBPM(pass.lists());
}

void TimeInfoManager::setPosition(double position, bool playing)
{
    tPass pass(*this);
    m_dPosition.store(position, std::memory_order_relaxed);
    m_bPlaying.store(playing, std::memory_order_relaxed);
    m_uPositionSerial.fetch_add(1, std::memory_order_release);
    sendPosition(pass.lists());
}

void TimeInfoManager::sendBPM()
{
    tPass pass(*this);
    sendBPM(pass.lists());
}

void TimeInfoManager::sendPosition()
{
    tPass pass(*this);
    sendPosition(pass.lists());
}

void TimeInfoManager::sendTimeInfo()
{
    tPass pass(*this);
    sendTimeInfo(pass.lists());
}

void TimeInfoManager::sendBPM(tLists& lists)
{
    const double tempo = getBPM();
    for (TimeInfoListener* listener : lists.tempo)
        listener->onBPMChanged(tempo);
    lists.tempoSerial.store(m_uTempoSerial.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void TimeInfoManager::sendPosition(tLists& lists)
{
    const double position = getPosition();
    const bool playing = isPlaying();
    for (TimeInfoListener* listener : lists.position)
        listener->onPositionChanged(position, playing);
    lists.positionSerial.store(m_uPositionSerial.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void TimeInfoManager::sendTimeInfo(const tLists& lists) const
{
    for (TimeInfoListener* listener : lists.timeInfo)
        listener->onTimeInfoChanged(m_pCurrentTimeInfo);
}

} // namespace QZ::DSP
