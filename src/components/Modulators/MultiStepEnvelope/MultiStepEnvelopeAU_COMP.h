// The multi-step envelope's audio unit: the envelope data the editor edits,
// the two breakpoint tables the audio thread reads, four switches and the
// modulator "Envelope" ("mse"). Its saved state is the parameters followed by
// the envelope data block.
#pragma once

#include "src/components/Framework/KeptValueAdaptor_COMP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/components/Modulators/ModifierAU_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeAudioData_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeData_COMP.h"

#include <atomic>

namespace QZ::VANE::COMP {

class MultiStepEnvelopeAU : public ModifierAU<MultiStepEnvelopeAU, MultiStepEnvelopeAudioData> {
public:
    MultiStepEnvelopeAU();

    void registerParameters() override;
    void registerModulators() override;
    // The default envelope (loop 0..1), "Loop On/Off" and "Respect Release"
    // on, mirrored to the audio data.
    void initParameters() override;
    void save(QZ::GP::Stream& stream) override;
    // Parameters, then the envelope block (a damaged block throws
    // ChunkBlockError and leaves the envelope as it was); a block without
    // the view fields asks the editor to fit the view.
    void load(QZ::GP::Stream& stream) override;

    // Copies the envelope data to the audio thread (user-interface thread).
    void mirrorBreakPoints();
    // Whether the editor should fit its view to the envelope; asks once.
    bool getAndResetGUIToOptimalZoom() { return m_bFitView.exchange(false); }

    MultiStepEnvelopeData& getEnvelopeData() { return m_aData; }

private:
    using D = MultiStepEnvelopeAudioData;

    MultiStepEnvelopeData m_aData;
    Modulator m_aModulator;
    EnvelopeTable m_aTables[2];
    KeptValueAdaptor<D, bool, &D::doTrigger> m_aTriggerAdaptor;
    KeptValueAdaptor<D, bool, &D::setLoopOnOff> m_aLoopAdaptor;
    KeptValueAdaptor<D, bool, &D::setRespectRelease> m_aRespectReleaseAdaptor;
    KeptValueAdaptor<D, bool, &D::setAutoTrigger> m_aAutoTriggerAdaptor;
    std::atomic<bool> m_bFitView{true};
};

} // namespace QZ::VANE::COMP
