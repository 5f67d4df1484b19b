// The audio unit and audio data of a delay with tap tempo ("Time Tap").
//
// Every change of "Time Tap" to on is one tap, from the panel, a learned
// controller button (momentary: on while held) or host automation; off does
// nothing. The tap reaches the unit through the audio data's unit pointer,
// which the first compilation sets (onRecompile): before it, taps are
// ignored. The unit's TempoTap (minimum tempo 1 BPM, so a single tap waits
// 60 s for the next) turns the taps into an interval, and from the second tap
// of a sequence on, the unit sets "Delay Time" to the interval through the
// parameter's full write (clamped, adaptor, host automation, panels).
//
// Taps may come from the user-interface thread or from the audio thread
// (automation, controllers): TempoTap never allocates, and a tap that
// arrives while another thread is in the middle of one is dropped rather
// than waited for.
//
// The unit type AU provides static float delayTimeForTap(unsigned ms): the
// normalised Delay Time of a tapped interval.
#pragma once

#include "dsp/src/TempoTap_DSP.h"
#include "gp/src/Common/Timer_GP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"
#include "src/components/Framework/DelayStorageAU_COMP.h"
#include "src/components/Framework/ValueAdaptor_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

#include <atomic>
#include <cstdint>

namespace QZ::VANE::COMP {

template <class K, class AU>
class TapTempoAudioData : public DSPWrappingAudioData<K, 2, 2> {
public:
    // The owning unit: null after construction, set by the unit's onRecompile.
    AU* getTapUnit() const { return std::atomic_ref<AU* const>(m_pTapUnit).load(std::memory_order_relaxed); }
    void setTapUnit(AU* unit) { std::atomic_ref<AU*>(m_pTapUnit).store(unit, std::memory_order_relaxed); }

    // A tap when on is true and the unit is known.
    void onTap(bool on)
    {
        if (!on)
            return;
        if (AU* unit = getTapUnit())
            unit->onTap();
    }

private:
    AU* m_pTapUnit = nullptr;
};

template <class AU, class D>
class TapTempoAU : public DelayStorageAU<AU, D> {
public:
    // "Time Tap": stores the value; each on is a tap through the audio data.
    class m_aTappingAdaptorAdaptor : public ValueAdaptor<bool> {
    public:
        void onValueChanged(ComponentAudioData* data, const bool& value) override
        {
            m_bValue.store(value, std::memory_order_relaxed);
            static_cast<D*>(data)->onTap(value);
        }
        bool getRealValue(ComponentAudioData*) override { return m_bValue.load(std::memory_order_relaxed); }

    private:
        std::atomic<bool> m_bValue{false};
    };

    QZ::DSP::TempoTap& getTempoTap() { return m_aTempoTap; }

    // The unit's address into the live data (or the internal copy).
    void onRecompile() override
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        if (D* data = this->audioData(blocker))
            data->setTapUnit(static_cast<AU*>(this));
    }

    // One tap now; onTapAt takes the tap's time (timer ticks, nanoseconds).
    void onTap() { onTapAt(QZ::GP::Timer::getCurrentTicks()); }
    void onTapAt(uint64_t ticks)
    {
        if (m_aTapping.test_and_set(std::memory_order_acquire))
            return;
        m_aTempoTap.onTapAt(ticks);
        if (m_aTempoTap.hasReliableTempo()) {
            if (ParameterBase* time = this->findParameterByName("Delay Time"))
                time->setValue(AU::delayTimeForTap(m_aTempoTap.getTappedTimeInMS()));
        }
        m_aTapping.clear(std::memory_order_release);
    }

protected:
    // Registers "Time Tap" ("TTap"): not saved in presets, a two-state switch
    // that a learned controller button works as a momentary one.
    Parameter<bool>* registerTimeTap()
    {
        Parameter<bool>* tap =
            this->template registerParameter<bool>(&m_aTappingAdaptor, "Time Tap", "TTap", CONV::on_off, false, false);
        tap->setFlag(ParameterBase::kSwitch | ParameterBase::kMomentary, true);
        return tap;
    }

    m_aTappingAdaptorAdaptor m_aTappingAdaptor;

private:
    QZ::DSP::TempoTap m_aTempoTap{1};
    std::atomic_flag m_aTapping = ATOMIC_FLAG_INIT;
};

} // namespace QZ::VANE::COMP
