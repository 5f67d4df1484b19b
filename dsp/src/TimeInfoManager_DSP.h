// Fans the host's tempo, song position and whole time-information record out
// to registered listeners. One per plug-in instance (a member of its
// database). The audio thread feeds it once per block; the rack's compilation
// empties it and registers every component's audio data again, in rack order.
//
// No lock: list changes happen only while the rack is compiled and must not
// overlap the audio thread's notifications (the rack's swap guards that).
#pragma once

#include "dsp/src/TimeInfoListener_DSP.h"

#include <vector>

namespace QZ::DSP {

class TimeInfoManager {
public:
    // Tempo and position changes smaller than this are not sent.
    static constexpr double c_dChangeThreshold = 1e-15;

    TimeInfoManager();
    ~TimeInfoManager(); // the listeners are not owned

    // Reads the listener's aspects once and, per bit, appends it to the list
    // and tells it the current state at once (tempo, position and playing, the
    // current record: null outside setTimeInfo).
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
    void setSyncToAB(bool synced) { m_bSyncedToAB = synced; }
    bool isSyncedToAB() const { return m_bSyncedToAB; }

    void sendBPM();
    void sendPosition();
    void sendTimeInfo();

    double getBPM() const { return m_dTempo; }
    double getPosition() const { return m_dPosition; }
    bool isPlaying() const { return m_bPlaying; }

private:
    static void removeFrom(std::vector<TimeInfoListener*>& list, TimeInfoListener* listener);

    std::vector<TimeInfoListener*> m_positionListeners;
    std::vector<TimeInfoListener*> m_tempoListeners;
    std::vector<TimeInfoListener*> m_timeInfoListeners;
    double m_dTempo = 120.0;     // beats per minute
    double m_dPosition = 0.0;    // beats
    bool m_bPlaying = false;
    bool m_bSyncedToAB = true;
    const QZ::AB::TimeInfo* m_pCurrentTimeInfo = nullptr; // only while setTimeInfo runs
};

} // namespace QZ::DSP
