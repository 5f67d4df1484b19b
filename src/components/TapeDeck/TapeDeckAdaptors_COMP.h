// The parameter adaptors both tape decks share. Each reaches the engine
// part (TapeDeckBase) of the deck's audio data D through plain functions,
// so one adaptor class serves a setter/getter pair of either deck.
#pragma once

#include "src/components/Framework/LinearValueConverter_COMP.h"
#include "src/components/Framework/ValueAdaptor_COMP.h"

#include <atomic>

namespace QZ::VANE::COMP {

class ComponentAudioData;

// Writes through Set, reads through Get.
template <class D, typename T, void (*Set)(D&, T), T (*Get)(D&)>
class DeckValueAdaptor : public ValueAdaptor<T> {
public:
    void onValueChanged(ComponentAudioData* data, const T& value) override { Set(*static_cast<D*>(data), value); }
    T getRealValue(ComponentAudioData* data) override { return Get(*static_cast<D*>(data)); }
};

// An int setting over [minimum, maximum] (tempo, transpose, tune).
template <class D, void (*Set)(D&, int), int (*Get)(D&)>
class DeckIntAdaptor : public LinearValueConverter<int> {
public:
    DeckIntAdaptor(float minimum, float maximum) : LinearValueConverter<int>(minimum, maximum) {}
    void onValueChanged(ComponentAudioData* data, const int& value) override { Set(*static_cast<D*>(data), value); }
    int getRealValue(ComponentAudioData* data) override { return Get(*static_cast<D*>(data)); }
};

// A button or switch that keeps the last value it was given for the panels
// and passes it on ("Stop", "Loop Starts Here", "Insert Position" ...).
template <class D, void (*Set)(D&, bool)>
class DeckKeptSwitchAdaptor : public ValueAdaptor<bool> {
public:
    void onValueChanged(ComponentAudioData* data, const bool& value) override
    {
        m_bValue.store(value, std::memory_order_relaxed);
        Set(*static_cast<D*>(data), value);
    }
    bool getRealValue(ComponentAudioData*) override { return m_bValue.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_bValue{false};
};

// A lamp: writing does nothing.
template <class D, float (*Get)(D&)>
class DeckReadOutAdaptor : public ValueAdaptor<float> {
public:
    void onValueChanged(ComponentAudioData*, const float&) override {}
    float getRealValue(ComponentAudioData* data) override { return Get(*static_cast<D*>(data)); }
};

} // namespace QZ::VANE::COMP
