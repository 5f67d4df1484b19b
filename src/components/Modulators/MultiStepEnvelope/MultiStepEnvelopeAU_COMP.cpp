/*
 * Holds the envelope the user edits and passes it to the audio data. Edits change only m_aData, so
 * whoever changes it must call mirrorBreakPoints() afterwards, as initParameters() and load() do.
 */
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeAU_COMP.h"

namespace QZ::VANE::COMP {

MultiStepEnvelopeAU::MultiStepEnvelopeAU() { m_aInternalCopy.setTables(&m_aTables[0], &m_aTables[1]); }

void MultiStepEnvelopeAU::registerParameters()
{
    ModifierAU::registerParameters();
    Parameter<bool>* trigger =
        registerParameter<bool>(&m_aTriggerAdaptor, "Trigger Envelope", "tr", CONV::on_off, false, false);
    trigger->setFlag(ParameterBase::kMomentary, true);
    // Their defaults (on) are set here too, so that the host sees them.
    registerParameter<bool>(&m_aLoopAdaptor, "Loop On/Off", "L", CONV::on_off, true, false)->setDefaultValue(true);
    registerParameter<bool>(&m_aRespectReleaseAdaptor, "Respect Release", "rR", CONV::on_off, true, false)
        ->setDefaultValue(true);
    Parameter<bool>* autoTrigger =
        registerParameter<bool>(&m_aAutoTriggerAdaptor, "Auto Trigger", "at", CONV::on_off, true, false);
    autoTrigger->setFlag(ParameterBase::kAutomatable, false);
    setTimeParametersWereAdded(5, 10, 5, 10, 12);
}

void MultiStepEnvelopeAU::registerModulators()
{
    ModifierAU::registerModulators();
    registerModulator(&m_aModulator, "Envelope", "mse");
}

void MultiStepEnvelopeAU::initParameters()
{
    ModifierAU::initParameters();
    m_aData.setDefaultEnvelope();
    findParameterByID("L")->setDefaultValue(true);
    findParameterByID("rR")->setDefaultValue(true);
    mirrorBreakPoints();
}

void MultiStepEnvelopeAU::mirrorBreakPoints()
{
    // The blocker is declared first so that it outlives the use of the data pointer it is passed
    // for.
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (D* data = audioData(blocker))
        data->mirror(m_aData);
}

void MultiStepEnvelopeAU::save(QZ::GP::Stream& stream)
{
    ModifierAU::save(stream);
    m_aData.save(stream);
}

void MultiStepEnvelopeAU::load(QZ::GP::Stream& stream)
{
    // The block is read into a copy, so a throw leaves m_aData untouched, although the parameters
    // are already loaded by then.
    MultiStepEnvelopeData loaded = m_aData;
    // A scale of -1 marks "not in the block": if it is still there after loading, the editor is
    // asked to fit its view.
    loaded.dataScale = -1.0f;
    loaded.dataPos = 0.0f;
    ModifierAU::load(stream);
    loaded.load(stream);
    m_aData = std::move(loaded);
    mirrorBreakPoints();
    if (m_aData.dataScale == -1.0f)
        m_bFitView.store(true);
}

} // namespace QZ::VANE::COMP
