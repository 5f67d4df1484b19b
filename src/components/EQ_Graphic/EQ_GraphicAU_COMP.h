// The "Graphic EQ"'s audio unit: twelve parameters (volume, lowest and
// highest band centre, gain range, eight band gains), each handing its
// normalised value to a setter of the graphic kernel, all starting at 0.5;
// and, for the curve control, the band edges with their changed flag.
#pragma once

#include "src/components/EQ_Graphic/EQ_GraphicAudioData_COMP.h"
#include "src/components/Framework/EQCurveAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"

#include <atomic>
#include <string>

namespace QZ::VANE::COMP {

// "%4.0f Hz" of the lowest and the highest band centre, "%5.1fdB" of the gain
// range (29x + 1); without a component the text is left as it was.
void getPMinString(float x, std::string& text, Component* component);
void getPMaxString(float x, std::string& text, Component* component);
void getRangeString(float x, std::string& text, Component* component);

class EQ_GraphicAU : public EQCurveAU<EQ_GraphicAU, EQ_GraphicAudioData> {
    using Kernel = QZ::DSP::EQ_Graphic;

public:
    using m_aVolumeAdaptorAdaptor = KernelSetterAdaptor<EQ_GraphicAudioData, float, &Kernel::setVolume>;
    using m_aMinAdaptorAdaptor = KernelSetterAdaptor<EQ_GraphicAudioData, float, &Kernel::setPitchMin>;
    using m_aMaxAdaptorAdaptor = KernelSetterAdaptor<EQ_GraphicAudioData, float, &Kernel::setPitchMax>;
    using m_aRangeAdaptorAdaptor = KernelSetterAdaptor<EQ_GraphicAudioData, float, &Kernel::setGainRange>;

    // The gain of one band: keeps its value and passes it to setGain(band, x).
    class tBandAdaptor : public ValueAdaptor<float> {
    public:
        void setBand(int band) { m_iBand = band; }
        void onValueChanged(ComponentAudioData* data, const float& value) override;
        float getRealValue(ComponentAudioData*) override { return m_fValue.load(std::memory_order_relaxed); }

    private:
        int m_iBand = 0;
        std::atomic<float> m_fValue{0.0f};
    };

    EQ_GraphicAU();

    void registerParameters() override;

    // The band edges in columns of a curve of that width (see the kernel);
    // reading clears their flag.
    bool getBandBoundsDirty();
    void getBandBounds(unsigned* columns, unsigned width);

private:
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    m_aMinAdaptorAdaptor m_aMinAdaptor;
    m_aMaxAdaptorAdaptor m_aMaxAdaptor;
    m_aRangeAdaptorAdaptor m_aRangeAdaptor;
    tBandAdaptor m_aBandAdaptor[Kernel::kBands];
};

} // namespace QZ::VANE::COMP
