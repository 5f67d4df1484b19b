/*
 * Wires the head deck's engine to its parameters, transport requests, audio blocks and control
 * periods. registerParameters() has to run before initParameters(), which looks "Tempo" up by its
 * ID. onRecompile() hands the unit's own request block to the internal copy and the live deck.
 * doBuffer() splits the channel tables into one input pair and two output pairs and leaves the
 * mixing to the audio data.
 */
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
    // 100 percent is normal tempo: setSpeed(100) gives a stretch factor of 1.
    findParameterByID("te")->setDefaultValue(100);
}

void TapeDeck1AU::onRecompile()
{
    TapeDeckAU::onRecompile();
    m_aInternalCopy.setTransportRequests(&m_aTransportRequests);
    // The live deck is reached under the blocker; when there is none, the internal copy alone gets
    // the pointer.
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (D* d = deck(blocker))
        d->setTransportRequests(&m_aTransportRequests);
}

int TapeDeck1AU::doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames)
{
    // The fade helper put silence where nothing feeds the inputs.
    D& d = *static_cast<D*>(data);
    // Set again for each block; a call without system data counts as online.
    d.setOffline(system != nullptr && system->m_bOffline);
    // Outputs 0-1 lead into the rack, 2-3 around it; the second callback is the idle path on raw
    // pointers.
    return runBlock(data, d.m_pInputs, d.m_pOutputs, d.m_pOutputs + 2, frames,
                    [&d](QZ::AB::AudioBlock& in, QZ::AB::AudioBlock& mainOut, QZ::AB::AudioBlock& sideOut) {
                        d.doBuffer(in, mainOut, sideOut);
                    },
                    [&d](uint32_t n) { d.doIdleBuffer(d.m_pInputs, d.m_pOutputs, d.m_pOutputs + 2, n); });
}

void TapeDeck1AU::onControlRate(ComponentAudioData* data, AudioSystemData*)
{
    static_cast<D*>(data)->doControlRate();
}

} // namespace QZ::VANE::COMP
