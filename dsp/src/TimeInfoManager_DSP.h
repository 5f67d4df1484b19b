// Fans the host's tempo, song position and whole time-information record out
// to registered listeners. One per plug-in instance (a member of its
// database). The audio thread feeds it once per block; the rack's compilation
// empties it and registers every component's audio data again, in rack order.
//
// Threads: registration (registerListener, unregisterListener,
// unregisterAll) runs on the thread that compiles the rack, while the audio
// thread goes on feeding the manager (setTimeInfo, setBPM, setPosition and
// the send calls; one feeding thread at a time). Registration never changes
// a list the audio thread may be walking: it builds the new lists aside and
// publishes them with one atomic exchange; the audio thread takes them up at
// its next call and never allocates, frees or waits. Old lists are freed by
// a later registration call (or the destructor) once the audio thread has
// left every call that could still read them. A listener that registers is
// told the current tempo and position before the audio thread can see it;
// when the tempo or position changes meanwhile, the audio thread sends the
// new values to the new lists when it takes them up. A listener the audio
// thread may be calling at that moment (the same audio data registered
// again) is told by the audio thread instead, when it takes up the lists. After unregisterAll or
// unregisterListener returns, the audio thread may still finish one call
// that reaches the removed listeners: they stay alive until the audio thread
// has moved on (the rack frees old audio data only after its own swap).
//
// A standing transport hands the same record block after block. The audio
// class tells it once and then only when something may make the same record
// act differently: it compares the listeners' revision and the feeding
// count (below) with the ones of the record it told last.
#pragma once

#include "dsp/src/TimeInfoListener_DSP.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace QZ::DSP {

class TimeInfoManager {
public:
    // Tempo and position changes smaller than this are not sent.
    static constexpr double kChangeThreshold = 1e-15;

    TimeInfoManager();
    ~TimeInfoManager(); // the listeners are not owned
    TimeInfoManager(const TimeInfoManager&) = delete;
    TimeInfoManager& operator=(const TimeInfoManager&) = delete;

    // Reads the listener's aspects once and, per bit, tells it the current
    // state at once (tempo, position and playing, a null record) and appends
    // it to that list. A listener is registered once.
    void registerListener(TimeInfoListener* listener);
    void unregisterListener(TimeInfoListener* listener);
    void unregisterAll();

    // The per-block entry: stores playing, sends tempo and position when they
    // changed, and the record to every time-info listener. Nothing while not
    // synced to the host interface. A null record is ignored.
    void setTimeInfo(const QZ::AB::TimeInfo* info);
    // Direct setters for when no host information drives the manager: both
    // store and send without comparing.
    void setBPM(double bpm);
    void setPosition(double position, bool playing);
    void setSyncToAB(bool synced)
    {
        if (m_bSyncedToAB.exchange(synced, std::memory_order_relaxed) != synced)
            noteListenersChanged();
    }
    bool isSyncedToAB() const { return m_bSyncedToAB.load(std::memory_order_relaxed); }

    void sendBPM();
    void sendPosition();
    // The current record: null outside setTimeInfo.
    void sendTimeInfo();

    // Any thread, after a change that may make a listener act differently on
    // the record it was told last (a switch, a metre, a rate it reads along
    // with the record): the next block tells the record again. Registration
    // counts as one.
    void noteListenersChanged() { m_uListenerRevision.fetch_add(1, std::memory_order_release); }
    // Moves with every noteListenersChanged; what the changes wrote before
    // is seen after reading it.
    uint64_t getListenerRevision() const { return m_uListenerRevision.load(std::memory_order_acquire); }
    // The feeding thread: moves with every feeding call (a set, a send), and
    // when a listener asks for the record again.
    uint64_t getFeedCount() const { return m_uFeeds.load(std::memory_order_relaxed); }
    // The feeding thread, inside onTimeInfoChanged: the listener left the
    // record unread for a reason that may end unreported (the metronome
    // while its unit is suspended), so the next block tells it again.
    void tellAgain() { countFeed(); }

    double getBPM() const { return m_dTempo.load(std::memory_order_relaxed); }
    double getPosition() const { return m_dPosition.load(std::memory_order_relaxed); }
    bool isPlaying() const { return m_bPlaying.load(std::memory_order_relaxed); }

private:
    struct tLists;
    class tPass;
    using tListenerList = std::vector<TimeInfoListener*>;

    // The serials count from 1; lists holding a listener that has not been
    // told the state yet carry 0, so that the feeding thread sends it when it
    // takes them up (and every list built from them keeps the 0).
    static constexpr uint64_t kNeverTold = 0;

    // Registration side.
    template <class Edit> void edit(Edit&& change);
    bool isReachable(const TimeInfoListener* listener) const;
    void tellCurrentState(TimeInfoListener& listener, unsigned aspects, tLists& next) const;
    void retire(tLists* lists, uint64_t passMark);
    void reclaimRetired();
    // Audio side, inside a pass.
    void countFeed() { m_uFeeds.store(m_uFeeds.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
    void sendBPM(tLists& lists);
    void sendPosition(tLists& lists);
    void sendTimeInfo(const tLists& lists) const;

    std::atomic<tLists*> m_pPublished;
    // Counts the feeding thread's entries and exits: odd while it is inside.
    std::atomic<uint64_t> m_uPasses{0};
    // Bumped by the feeding thread after each stored tempo or position.
    std::atomic<uint64_t> m_uTempoSerial{1};
    std::atomic<uint64_t> m_uPositionSerial{1};
    std::atomic<double> m_dTempo{120.0};  // beats per minute
    std::atomic<double> m_dPosition{0.0}; // beats
    std::atomic<bool> m_bPlaying{false};
    std::atomic<bool> m_bSyncedToAB{true};
    // Bumped by any thread (noteListenersChanged), read by the audio class.
    std::atomic<uint64_t> m_uListenerRevision{0};
    // Written by the feeding thread alone (one at a time), so no locked add.
    std::atomic<uint64_t> m_uFeeds{0};

    // Feeding thread only.
    const QZ::AB::TimeInfo* m_pCurrentTimeInfo = nullptr; // only while setTimeInfo runs
    uint64_t m_uTakenGeneration = 0; // the lists the feeding thread last took up
    int m_iPassDepth = 0;

    // Registration side only, under the lock.
    std::mutex m_editLock;
    uint64_t m_uNextGeneration = 1;
    struct tRetired {
        tLists* lists;
        uint64_t passMark; // m_uPasses when the lists were replaced (odd)
    };
    std::vector<tRetired> m_retired;
};

} // namespace QZ::DSP
