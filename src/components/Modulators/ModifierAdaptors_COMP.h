// Adaptors the modifiers share: values kept for read-back while the audio
// data receives them through a setter, int parameters over a range, and
// indexed steps of a sequencer pattern.
#pragma once

#include "src/components/Framework/LinearValueConverter_COMP.h"
#include "src/components/Framework/ValueAdaptor_COMP.h"

#include <atomic>

namespace QZ::VANE::COMP {

// An int parameter over minimum..maximum whose value the audio data receives
// through Set; reads back the last value given.
template <class D, auto Set>
class KeptRangeAdaptor : public LinearValueConverter<int> {
public:
    KeptRangeAdaptor(float minimum, float maximum) : LinearValueConverter<int>(minimum, maximum) {}

    void onValueChanged(ComponentAudioData* data, const int& value) override
    {
        m_iValue.store(value, std::memory_order_relaxed);
        (static_cast<D*>(data)->*Set)(value);
    }
    int getRealValue(ComponentAudioData*) override { return m_iValue.load(std::memory_order_relaxed); }

private:
    std::atomic<int> m_iValue{0};
};

// An int parameter over minimum..maximum that the audio data keeps and may
// change itself (the step count): Set writes, Get reads back.
template <class D, auto Set, auto Get>
class DataRangeAdaptor : public LinearValueConverter<int> {
public:
    DataRangeAdaptor(float minimum, float maximum) : LinearValueConverter<int>(minimum, maximum) {}

    void onValueChanged(ComponentAudioData* data, const int& value) override { (static_cast<D*>(data)->*Set)(value); }
    int getRealValue(ComponentAudioData* data) override { return (static_cast<const D*>(data)->*Get)(); }
};

// A value of one step of a pattern: Set(index, value); reads back the last
// value given.
template <class D, typename T, auto Set>
class StepAdaptor : public ValueAdaptor<T> {
public:
    void setIndex(int index) { m_iIndex = index; }

    void onValueChanged(ComponentAudioData* data, const T& value) override
    {
        m_aValue.store(value, std::memory_order_relaxed);
        (static_cast<D*>(data)->*Set)(m_iIndex, value);
    }
    T getRealValue(ComponentAudioData*) override { return m_aValue.load(std::memory_order_relaxed); }

private:
    int m_iIndex = 0;
    std::atomic<T> m_aValue{T()};
};

// One of the radio buttons "4th", "8th", "16th", "32th": a non-zero value sets
// the steps per beat; reads 1 while the data's steps per beat are its own.
template <class D, int StepsPerBeat>
class NoteLengthAdaptor : public ValueAdaptor<int> {
public:
    void onValueChanged(ComponentAudioData* data, const int& value) override
    {
        if (value != 0)
            static_cast<D*>(data)->setNoteLength(StepsPerBeat);
    }
    int getRealValue(ComponentAudioData* data) override
    {
        return static_cast<const D*>(data)->getNoteLength() == StepsPerBeat ? 1 : 0;
    }
};

// A button that calls Act on the data when pressed; reads back the last value.
template <class D, auto Act>
class PressAdaptor : public ValueAdaptor<bool> {
public:
    void onValueChanged(ComponentAudioData* data, const bool& pressed) override
    {
        m_bValue.store(pressed, std::memory_order_relaxed);
        if (pressed)
            (static_cast<D*>(data)->*Act)();
    }
    bool getRealValue(ComponentAudioData*) override { return m_bValue.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_bValue{false};
};

} // namespace QZ::VANE::COMP
