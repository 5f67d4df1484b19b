#include "src/components/TapeDeck1/TapeDeck1AU_COMP.h"


namespace QZ::VANE::COMP {

void TapeDeck1AU::registerParameters()
{
    TapeDeckAU::registerParameters();
    registerDeckParameter("pl");
    registerDeckParameter("st");
    registerDeckParameter("rec");
    registerDeckParameter("l");
    registerParameter<int>(&m_aSpeedAdaptor, "Tempo", "te", CONV::one_to_ten, true, false)->setFlags(0x44);
    registerParameter<int>(&m_aPitchAdaptor, "Transpose", "tr", CONV::one_to_ten, true, false)->setFlags(0x44);
    registerParameter<int>(&m_aTuneAdaptor, "Tune", "tu", CONV::one_to_ten, true, false)->setFlags(0x44);
    registerDeckParameter("pv");
    registerDeckParameter("rv");
    registerDeckParameter("pp");
    registerParameter<bool>(&m_aInsertPosAdaptor, "Insert Position", "iP", CONV::on_off, true, false)
        ->setFlags(0x104);
    registerDeckParameter("ll");
    registerDeckParameter("ls");
    registerDeckParameter("le");
    registerDeckParameter("lsh");
    registerDeckParameter("leh");
    stampLoopHereButtons();
}

void TapeDeck1AU::initParameters()
{
    TapeDeckAU::initParameters();
    findParameterByID("te")->setDefaultValue(100);
}

void TapeDeck1AU::onRecompile()
{
    TapeDeckAU::onRecompile();
    m_aInternalCopy.setTransportRequests(&m_aTransportRequests);
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (D* d = deck(blocker))
        d->setTransportRequests(&m_aTransportRequests);
}

int TapeDeck1AU::doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
{
    D& d = *static_cast<D*>(data);
    TapeDeckMedia* media = d.getMedia();
    if (media == nullptr)
        return frames;
    const TapeDeckMedia::BlockScope block(*media);
    const auto n = static_cast<uint32_t>(frames);
    QZ::AB::AudioBlock& in = media->m_aWrappers[0];
    QZ::AB::AudioBlock& mainOut = media->m_aWrappers[1];
    QZ::AB::AudioBlock& sideOut = media->m_aWrappers[2];
    in.wrapBuffers(d.m_pInputs, n); // the fade helper put silence where nothing feeds
    mainOut.wrapBuffers(d.m_pOutputs, n);
    sideOut.wrapBuffers(d.m_pOutputs + 2, n);
    d.doBuffer(in, mainOut, sideOut);
    return frames;
}

void TapeDeck1AU::onControlRate(ComponentAudioData* data, AudioSystemData*)
{
    static_cast<D*>(data)->doControlRate();
}

} // namespace QZ::VANE::COMP
