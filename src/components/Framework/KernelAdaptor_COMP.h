// Parameter adaptors and value-to-text functions of units whose audio data
// holds its kernel as m_aKernel.
//
//   KernelAdaptor<LinearValueConverter<float>, RotateData, &Unit::sendRotate>
//
// is the adaptor of a parameter whose value is converted on its way to the
// kernel (plain setters with the identity conversion use
// KernelSetterAdaptor): it stores every value it passes on (for
// getRealValue) and calls the setter on the kernel of the audio data it is
// handed. The setter is a member function of the kernel or a function
// (Kernel&, value) that converts first. Base is the value conversion:
// LinearValueConverter<T> (a range; its constructor takes minimum and
// maximum) or ValueAdaptor<T> (identity, for a converting function).
//
//   KernelLampAdaptor<LampData, &Kernel::displayLfoLamp>
//
// is a display-only float: writes are ignored and the value is read from the
// kernel.
//
//   kernelText<RateData, &Kernel::getRateString>
//
// is a value-to-text function that lets the live kernel format the value
// (under a rack blocker); without a component it leaves the text unchanged.
#pragma once

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudioData_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/components/Framework/ValueAdaptor_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

#include <atomic>
#include <functional>
#include <string>
#include <utility>

namespace QZ::VANE::COMP {

template <class Base, class D, auto Setter>
class KernelAdaptor : public Base {
public:
    using Base::Base;
    using Value = decltype(std::declval<Base&>().getRealValue(nullptr));

    void onValueChanged(ComponentAudioData* data, const Value& value) override
    {
        m_aValue.store(value, std::memory_order_relaxed);
        std::invoke(Setter, static_cast<D*>(data)->m_aKernel, value);
    }
    Value getRealValue(ComponentAudioData*) override { return m_aValue.load(std::memory_order_relaxed); }

private:
    std::atomic<Value> m_aValue{};
};

template <class D, auto Lamp>
class KernelLampAdaptor : public ValueAdaptor<float> {
public:
    void onValueChanged(ComponentAudioData*, const float&) override {}
    float getRealValue(ComponentAudioData* data) override
    {
        return data != nullptr ? std::invoke(Lamp, static_cast<const D*>(data)->m_aKernel) : 0.0f;
    }
};

// A lamp or meter parameter only shows the kernel: it is neither stored in
// presets nor offered to host automation.
inline void makeDisplayOnly(ParameterBase* parameter)
{
    parameter->setFlag(ParameterBase::kSaved, false);
    parameter->setFlag(ParameterBase::kAutomatable, false);
}

// A lamp is display-only; twoState also gives it the host description of a
// switch.
inline void makeLampReadOnly(ParameterBase* lamp, bool twoState)
{
    if (twoState)
        lamp->setFlag(ParameterBase::kSwitch, true);
    makeDisplayOnly(lamp);
}

template <class D, auto Text>
void kernelText(float value, std::string& text, Component* component)
{
    if (component == nullptr)
        return;
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (ComponentAudioData* data = component->getAudioData(blocker))
        std::invoke(Text, static_cast<const D*>(data)->m_aKernel, value, text);
}

} // namespace QZ::VANE::COMP
