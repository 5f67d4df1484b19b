#include "dsp/src/TimeInfoManager_DSP.h"

#include "ab/src/TimeInfo_AB.h"

#include <algorithm>
#include <cmath>

namespace QZ::DSP {

TimeInfoManager::TimeInfoManager() = default;

TimeInfoManager::~TimeInfoManager() = default;

void TimeInfoManager::registerListener(TimeInfoListener* listener)
{
    if (listener == nullptr)
        return;
    const unsigned aspects = listener->getTimeInfoAspects();
    if (aspects & TimeInfoListener::eTempo) {
        m_tempoListeners.push_back(listener);
        listener->onBPMChanged(m_dTempo);
    }
    if (aspects & TimeInfoListener::ePosition) {
        m_positionListeners.push_back(listener);
        listener->onPositionChanged(m_dPosition, m_bPlaying);
    }
    if (aspects & TimeInfoListener::eWholeTimeInfo) {
        m_timeInfoListeners.push_back(listener);
        listener->onTimeInfoChanged(m_pCurrentTimeInfo);
    }
}

void TimeInfoManager::removeFrom(std::vector<TimeInfoListener*>& list, TimeInfoListener* listener)
{
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

void TimeInfoManager::unregisterListener(TimeInfoListener* listener)
{
    if (listener == nullptr)
        return;
    const unsigned aspects = listener->getTimeInfoAspects();
    if (aspects & TimeInfoListener::eTempo)
        removeFrom(m_tempoListeners, listener);
    if (aspects & TimeInfoListener::ePosition)
        removeFrom(m_positionListeners, listener);
    if (aspects & TimeInfoListener::eWholeTimeInfo)
        removeFrom(m_timeInfoListeners, listener);
}

void TimeInfoManager::unregisterAll()
{
    m_positionListeners.clear();
    m_tempoListeners.clear();
    m_timeInfoListeners.clear();
}

void TimeInfoManager::setTimeInfo(const QZ::AB::TimeInfo* info)
{
    if (!m_bSyncedToAB || info == nullptr)
        return;
    m_pCurrentTimeInfo = info;
    m_bPlaying = (info->flags & QZ::AB::TimeInfo::ePlaying) != 0;

    // A NaN or infinite value from the host is not taken: listeners would
    // turn it into coefficients and phases that never recover.
    const double tempo = static_cast<double>(info->tempo);
    if (std::isfinite(tempo) && std::fabs(tempo - m_dTempo) > c_dChangeThreshold) {
        m_dTempo = tempo;
        sendBPM();
    }
    const double position = info->position.position;
    if (std::isfinite(position) && std::fabs(position - m_dPosition) > c_dChangeThreshold) {
        m_dPosition = position;
        sendPosition();
    }
    sendTimeInfo();
    m_pCurrentTimeInfo = nullptr;
}

void TimeInfoManager::setBPM(double bpm)
{
    m_dTempo = bpm;
    sendBPM();
}

void TimeInfoManager::setPosition(double position, bool playing)
{
    m_dPosition = position;
    m_bPlaying = playing;
    sendPosition();
}

void TimeInfoManager::sendBPM()
{
    for (TimeInfoListener* listener : m_tempoListeners)
        listener->onBPMChanged(m_dTempo);
}

void TimeInfoManager::sendPosition()
{
    for (TimeInfoListener* listener : m_positionListeners)
        listener->onPositionChanged(m_dPosition, m_bPlaying);
}

void TimeInfoManager::sendTimeInfo()
{
    for (TimeInfoListener* listener : m_timeInfoListeners)
        listener->onTimeInfoChanged(m_pCurrentTimeInfo);
}

} // namespace QZ::DSP
