// The operations of an audio unit that depend only on its audio data type D,
// implemented once for every pair of unit class AU and data class D.
#pragma once

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudioData_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Conv_COMP.h"
#include "src/components/Framework/SuspendResumeFadeHelper_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

#include <cstring>
#include <new>

namespace QZ::VANE::COMP {

template <class AU, class D>
class CompAudioBase : public ComponentAudio {
public:
    CompAudioBase()
        : m_aComponentOnOffAdaptor(this)
    {
        m_aInternalCopy.setAudioUnit(this);
    }
    ~CompAudioBase() override = default;

    BufferFunction getBufferFunction() const override { return nullptr; }
    ControllerRateFunction getControllerRateFunction() const override { return nullptr; }

    // The size of D rounded up to the next multiple of 32 above it, so the
    // live copies in the rack's block stay on 32-byte boundaries.
    int getComponentAudioDataSize() const override { return static_cast<int>((sizeof(D) / 32 + 1) * 32); }

    void inPlaceNew(void* memory) override
    {
        if (memory != nullptr)
            ::new (memory) D();
    }
    void inPlaceDelete(void* memory) override
    {
        if (memory != nullptr)
            static_cast<D*>(memory)->~D();
    }

    // Single byte copies; afterwards the target's output pointers are aimed
    // at its own buffers again.
    void storeAudioDataState(ComponentAudioData* data) override
    {
        std::memcpy(static_cast<void*>(&m_aInternalCopy), static_cast<const void*>(data), sizeof(D));
        m_aInternalCopy.aimOutputsAtOwnBuffers();
    }
    void restoreAudioDataState(ComponentAudioData* data) override
    {
        std::memcpy(static_cast<void*>(data), static_cast<const void*>(&m_aInternalCopy), sizeof(D));
        static_cast<D*>(data)->aimOutputsAtOwnBuffers();
    }

    ComponentAudioData* getInternalAudioDataCopy() override { return &m_aInternalCopy; }

    // Connects the inputs to the outputs of the nearest preceding component
    // that has a buffer function. Inputs beyond that component's outputs read
    // silence, so no buffer function meets a null input beside a feed; no
    // such predecessor, or one without audio data, leaves every input null
    // (nothing feeds). The state copied in at the hand-over holds the last
    // compile's connections, which may aim at a block that is gone: none of
    // them is kept.
    void setupConnections() override
    {
        Component* component = getComponent();
        if (component == nullptr)
            return;
        D* target = component->isPluggedIn() && component->getAudioDataPointer() != nullptr
                        ? static_cast<D*>(component->getAudioDataPointer())
                        : &m_aInternalCopy;
        Component* previous = component->getPrevComponent(true);
        QZ::VANE::AUDIO::RackBlocker blocker;
        ComponentAudioData* source = previous != nullptr ? previous->getAudioData(blocker) : nullptr;
        if (source == nullptr) {
            for (int i = 0; i < D::kNumInputs; ++i)
                target->m_pInputs[i] = nullptr;
            return;
        }
        const int available = source->virtualGetMaxNumOutputChannels();
        for (int i = 0; i < D::kNumInputs; ++i)
            target->m_pInputs[i] = i < available ? source->virtualGetOutputPtr(i) : SilenceBuffer::s_aSilence;
    }

    // Registers the switch "On/Off" for components that can be switched off.
    void registerParameters() override
    {
        Component* component = getComponent();
        if (component == nullptr || !component->canBeSuspended())
            return;
        Parameter<bool>* onOff = registerParameter<bool>(&m_aComponentOnOffAdaptor, "On/Off", "Pwr",
                                                         CONV::on_off, true, false);
        onOff->setFlag(ParameterBase::kSwitch, true);
        onOff->setValue(true);
        onOff->setFlag(ParameterBase::kModulatable, true);
    }

    // D's own initialisation of the internal copy runs through its initData()
    // and deInitData(), when it has them.
    void init() override
    {
        ComponentAudio::init();
        if constexpr (requires(D& d) { d.initData(); })
            m_aInternalCopy.initData();
    }
    void deInit() override
    {
        if constexpr (requires(D& d) { d.deInitData(); })
            m_aInternalCopy.deInitData();
        ComponentAudio::deInit();
    }

protected:
    D m_aInternalCopy;
    // The class of the "On/Off" adaptor, shared by every unit type.
    using m_aComponentOnOffAdaptorAdaptor = ComponentOnOffAdaptor;
    m_aComponentOnOffAdaptorAdaptor m_aComponentOnOffAdaptor;
};

} // namespace QZ::VANE::COMP
