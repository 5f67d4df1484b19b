/*
 * Connects the graphic kernel to parameters, value texts and the curve control. Values flow in
 * through the adaptors; the band edges flow back out through two readers that hold a RackBlocker
 * while they touch the kernel.
 */
#include "src/components/EQ_Graphic/EQ_GraphicAU_COMP.h"

#include "src/components/Framework/LevelTexts_COMP.h"

namespace QZ::VANE::COMP {

namespace {

// Names and IDs are indexed by band, in step with the adaptors; a larger kBands would leave null
// entries at the end.
constexpr const char* kGraphicBandNames[QZ::DSP::EQ_Graphic::kBands] = {"Band 1", "Band 2", "Band 3", "Band 4",
                                                                        "Band 5", "Band 6", "Band 7", "Band 8"};
constexpr const char* kGraphicBandIDs[QZ::DSP::EQ_Graphic::kBands] = {"b1", "b2", "b3", "b4",
                                                                      "b5", "b6", "b7", "b8"};

} // namespace

void EQ_GraphicAU::tBandAdaptor::onValueChanged(ComponentAudioData* data, const float& value)
{
    // The value is kept here as well, so getRealValue can answer without asking the kernel; the
    // atomic lets another thread read it.
    m_fValue.store(value, std::memory_order_relaxed);
    static_cast<EQ_GraphicAudioData*>(data)->getKernel().setGain(m_iBand, value);
}

EQ_GraphicAU::EQ_GraphicAU()
{
    // Every adaptor starts out as band 0, so without this loop all of them would set the gain of
    // the first band.
    for (int band = 0; band < Kernel::kBands; ++band)
        m_aBandAdaptor[band].setBand(band);
}

// "On/Off" first, then the twelve floats: stored with presets, reported to
// host automation. A band shows its fraction of the gain range, -1 .. +1.
void EQ_GraphicAU::registerParameters()
{
    EQCurveAU::registerParameters();
    registerParameter<float>(&m_aVolumeAdaptor, "Volume", "V", getVolumeString, true, false);
    registerParameter<float>(&m_aMinAdaptor, "Min Freq", "mi", getPMinString, true, false);
    registerParameter<float>(&m_aMaxAdaptor, "Max Freq", "ma", getPMaxString, true, false);
    registerParameter<float>(&m_aRangeAdaptor, "Gain Range", "r", getRangeString, true, false);
    for (int band = 0; band < Kernel::kBands; ++band)
        registerParameter<float>(&m_aBandAdaptor[band], kGraphicBandNames[band], kGraphicBandIDs[band],
                                 CONV::minus_one_to_one, true, false);
}

bool EQ_GraphicAU::getBandBoundsDirty()
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    EQ_GraphicAudioData* d = audioData(blocker);
    // With no audio data the answer is true, so the edges count as changed until a kernel can be
    // asked.
    return d == nullptr || d->getKernel().getBandBoundsDirty();
}

void EQ_GraphicAU::getBandBounds(unsigned* columns, unsigned width)
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    // With no audio data the caller's columns stay as they were.
    if (EQ_GraphicAudioData* d = audioData(blocker))
        d->getKernel().getBandBounds(columns, width, true);
}

void getPMinString(float x, std::string& text, Component* component)
{
    if (component != nullptr)
        QZ::DSP::EQ_Graphic::getPMinString(x, text);
}

void getPMaxString(float x, std::string& text, Component* component)
{
    if (component != nullptr)
        QZ::DSP::EQ_Graphic::getPMaxString(x, text);
}

void getRangeString(float x, std::string& text, Component* component)
{
    if (component != nullptr)
        QZ::DSP::EQ_Graphic::getRangeString(x, text);
}

} // namespace QZ::VANE::COMP
