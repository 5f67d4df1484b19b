/*
 * Controls one cabinet slot in a kernel that belongs to the cabinet head; the unit's own doBuffer
 * just passes the sound through. The Cabinet component supplies the slot number and the way to the
 * head, and setSubCabID hands the slot to the parameter adaptors. On/Off, suspend, resume and
 * recompiling all reach the kernel through switchSlot, which keeps a lone cabinet sounding. The
 * text functions read the corrected triple, so they name the microphone in use rather than the one
 * chosen.
 */
#include "src/components/Cabinet/CabinetAudio_COMP.h"

#include "src/components/Cabinet/CabinetIDStreamConverter_COMP.h"
#include "src/components/Cabinet/Cabinet_COMP.h"
#include "src/components/Cabinet/PhaseStreamConverter_COMP.h"
#include "src/components/CabinetHead/CabinetHeadAudioData_COMP.h"
#include "src/components/CabinetHead/CabinetHead_COMP.h"
#include "src/components/Framework/Conv_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

#include <algorithm>

namespace QZ::VANE::COMP {

using QZ::DSP::VaneCabinet;

namespace {

const char* const kCabinetMicTexts[5] = {"DYNAMIC 57", "DYNAMIC 421", "DYNAMIC 609", "CONDENSER 87", "TUBE CONDENS."};
const char* const kCabinetPositionTexts[4] = {"ON AXIS", "OFF AXIS", "EDGE", "FAR"};

// Cabinets 15 and 19 also get bass microphone names but have no fifth position, so they are absent
// here.
bool hasHornPosition(int cab) { return cab == 16 || cab == 17 || cab == 18 || cab == 20; }

// The corrected triple of the component's audio data; false without one.
bool correctedTriple(Component* component, int& cab, int& mic, int& pos)
{
    QZ::VANE::AUDIO::RackBlocker blocker;
    auto* data = static_cast<CabinetAudioData*>(component->getAudioData(blocker));
    // The outputs stay untouched, and the callers fall back to texts that need no cabinet.
    if (data == nullptr)
        return false;
    cab = data->getCabID(true);
    mic = data->getMicID(true);
    pos = data->getMicPosID(true);
    return true;
}

void setText(std::string& text, const char* value)
{
    text.clear();
    text.append(value);
}

} // namespace

void CabinetAudio::CabinetOnOffAdaptor::onValueChanged(ComponentAudioData* data, const bool& value)
{
    ComponentOnOffAdaptor::onValueChanged(data, value);
    m_pUnit->switchSlot(value);
}

// The upper bounds are the highest valid indices: 26 cabinets, five microphones and five
// positions, in line with the step counts set in registerParameters.
CabinetAudio::CabinetAudio()
    : m_aCabinetOnOffAdaptor(this)
    , m_aCabinetIDAdaptor(0.0f, 25.0f)
    , m_aMicAdaptor(0.0f, 4.0f)
    , m_aMicPosAdaptor(0.0f, 4.0f)
{
    // The data finds the kernel through this pointer; while it is null, the data's setters store
    // values but send nothing.
    m_aInternalCopy.m_pOwner = this;
}

void CabinetAudio::registerParameters()
{
    // Has to run first, because the lookup below expects "On/Off" to be registered already.
    CompAudioBase::registerParameters();
    // "On/Off" also switches the kernel slot (see CabinetOnOffAdaptor).
    if (auto* onOff = static_cast<Parameter<bool>*>(findParameterByName("On/Off")))
        onOff->setAdaptor(&m_aCabinetOnOffAdaptor);
    registerParameter<float>(&m_aVolumeAdaptor, "Volume", "Vol", getVolumeString, true, false);
    registerParameter<float>(&m_aPanAdaptor, "Pan", "Pan", CONV::left_to_right, true, false);
    registerParameter<float>(&m_aRoomAdaptor, "Air", "Air", CONV::percent, true, false);
    registerParameter<float>(&m_aDistanceAdaptor, "Distance", "Dst", getDistanceString, true, false);
    registerParameter<float>(&m_aBassAdaptor, "Bass", "Bs", getEQString, true, false);
    registerParameter<float>(&m_aTrebleAdaptor, "Treble", "Trb", getEQString, true, false);
    Parameter<float>* size = registerParameter<float>(&m_aSizeAdaptor, "Size", "Sz", getSizeString, true, false);
    size->setFlag(ParameterBase::kModulatable, false);

    Parameter<int>* cabinet = registerParameter<int>(&m_aCabinetIDAdaptor, "Cabinet", "Cab", getCabTypeString, true, false);
    cabinet->setStepCount(VaneCabinet::kNumCabTypes);
    cabinet->setFlag(ParameterBase::kNoModulation, true);
    cabinet->setStreamConverter(new CabinetIDStreamConverter(), true);

    Parameter<bool>* phase = registerParameter<bool>(&m_aPhaseAdaptor, "Phase", "Phs", CONV::plus_minus, true, false);
    phase->setFlag(ParameterBase::kSwitch, true);
    phase->setFlag(ParameterBase::kModulatable, false);
    phase->setStreamConverter(new PhaseStreamConverter(), true);

    Parameter<int>* mic = registerParameter<int>(&m_aMicAdaptor, "Mic", "Mic", getMicTypeString, true, false);
    mic->setStepCount(VaneCabinet::kNumMics);
    mic->setFlag(ParameterBase::kNoModulation, true);
    Parameter<int>* pos = registerParameter<int>(&m_aMicPosAdaptor, "Mic Pos", "MPos", getMicPosString, true, false);
    pos->setStepCount(VaneCabinet::kNumMicPositions);
    pos->setFlag(ParameterBase::kNoModulation, true);
}

void CabinetAudio::initParameters()
{
    // A name that is not found is skipped.
    for (const char* name : {"Air", "Distance"}) {
        if (ParameterBase* parameter = findParameterByName(name))
            parameter->setDefaultValue(0.0f);
    }
}

// Presets stored before the current numbering (version 1) had no cabinet 8,
// and three cabinets played with the other polarity: the converters
// renumber the cabinet, and the phase of those three is inverted here.
void CabinetAudio::load(QZ::GP::Stream& stream)
{
    auto* cabinet = static_cast<Parameter<int>*>(findParameterByName("Cabinet"));
    auto* phase = static_cast<Parameter<bool>*>(findParameterByName("Phase"));
    auto* phaseConverter = dynamic_cast<PhaseStreamConverter*>(phase->getStreamConverter());
    // A value whose converter block is empty is version 1, whatever the
    // last preset loaded was.
    if (auto* cabinetConverter = dynamic_cast<CabinetIDStreamConverter*>(cabinet->getStreamConverter()))
        cabinetConverter->resetVersion();
    if (phaseConverter != nullptr)
        phaseConverter->resetVersion();
    // The converters learn the stored version during this call, so they are reset before it and
    // asked after it.
    ComponentAudio::load(stream);
    if (phaseConverter == nullptr || phaseConverter->getVersion() != 1)
        return;
    int cab = 0;
    cabinet->getValue(cab);
    // Read after loading, so these numbers are in the current numbering. A version 1 preset that
    // ends up on cabinet 17 with phase false gets phase true.
    if (cab == 9 || cab == 17 || cab == 18) {
        bool inverted = false;
        phase->getValue(inverted);
        phase->setValue(!inverted);
    }
}

// Copies input to output for both channels, since the head's kernel renders the cabinet. The two
// data channels are handled separately, with frames samples in each.
int CabinetAudio::doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
{
    auto* d = static_cast<CabinetAudioData*>(data);
    for (int c = 0; c < CabinetAudioData::kNumOutputs; ++c)
        std::copy(d->m_pInputs[c], d->m_pInputs[c] + frames, d->m_pOutputs[c]);
    return frames;
}

// Must run again whenever the cabinet's slot changes, or the adaptors go on addressing the old
// one. A new slot-bound adaptor needs its line here. On/Off is absent because switchSlot asks for
// the slot itself.
void CabinetAudio::setSubCabID()
{
    const int slot = getSubCabID();
    m_aVolumeAdaptor.setSlot(slot);
    m_aPanAdaptor.setSlot(slot);
    m_aRoomAdaptor.setSlot(slot);
    m_aDistanceAdaptor.setSlot(slot);
    m_aBassAdaptor.setSlot(slot);
    m_aTrebleAdaptor.setSlot(slot);
    m_aSizeAdaptor.setSlot(slot);
    m_aPhaseAdaptor.setSlot(slot);
    m_aCabinetIDAdaptor.setSlot(slot);
    m_aMicAdaptor.setSlot(slot);
    m_aMicPosAdaptor.setSlot(slot);
}

// Gives -1 while the unit has no component; switchSlot ignores negative slots.
int CabinetAudio::getSubCabID() const
{
    const auto* cabinet = static_cast<const Cabinet*>(getComponent());
    return cabinet != nullptr ? cabinet->getSubCabID() : -1;
}

CabinetHeadAudioData* CabinetAudio::getHeadData() const
{
    const auto* cabinet = static_cast<const Cabinet*>(getComponent());
    CabinetHead* head = cabinet != nullptr ? cabinet->getHead() : nullptr;
    if (head == nullptr)
        return nullptr;
    QZ::VANE::AUDIO::RackBlocker blocker;
    return static_cast<CabinetHeadAudioData*>(head->getAudioData(blocker));
}

// Null when the unit has no component, the cabinet no head or the head no audio data. The kernel
// is reached by reference in the head's data, so the pointer must not be kept beyond it.
VaneCabinet* CabinetAudio::getVaneCabinet() const
{
    CabinetHeadAudioData* data = getHeadData();
    return data != nullptr ? &data->getKernel() : nullptr;
}

// A cabinet that is both first and last in its chain sounds even when off or suspended; otherwise
// it must be on and not suspended. Without a component the argument decides alone.
bool CabinetAudio::slotShouldSound(bool on) const
{
    const auto* cabinet = static_cast<const Cabinet*>(getComponent());
    if (cabinet == nullptr)
        return on;
    return (on && !cabinet->isSuspended()) || (cabinet->isFirstInChain() && cabinet->isLastInChain());
}

void CabinetAudio::switchSlot(bool on)
{
    const int slot = getSubCabID();
    VaneCabinet* kernel = getVaneCabinet();
    // Passing false leaves just the chain rule. With two cabinets, switching one off silences its
    // slot; with a single one the result is true and the slot stays on.
    if (kernel != nullptr && slot >= 0)
        kernel->setParamCabOn(slot, on || slotShouldSound(false));
}

// The chain rule depends on the cabinet's neighbours, so the slot state is worked out afresh here.
// If "On/Off" is not found, the cabinet counts as on.
void CabinetAudio::onRecompile()
{
    const auto* cabinet = static_cast<const Cabinet*>(getComponent());
    if (cabinet == nullptr)
        return;
    bool on = true;
    if (ParameterBase* onOff = findParameterByName("On/Off"))
        onOff->getValue(on);
    switchSlot(slotShouldSound(on));
}

// The head does the same for its kernel; each cabinet repeats it harmlessly.
void CabinetAudio::setSampleRate(float sampleRate, int controlPeriod)
{
    if (CabinetHeadAudioData* data = getHeadData())
        data->setKernelSampleRate(sampleRate, controlPeriod);
}

void CabinetAudio::setDefaultParamValues()
{
    switchSlot(true);
    ComponentAudio::setDefaultParamValues();
}

// A lone cabinet stays audible here too, because switchSlot applies the chain rule.
void CabinetAudio::suspend()
{
    switchSlot(false);
    ComponentAudio::suspend();
}

void CabinetAudio::resume()
{
    switchSlot(true);
    ComponentAudio::resume();
}

// --- Texts ---------------------------------------------------------------------

// The microphone the cabinet really uses: the horn and rear positions have
// their own, the bass cabinets name theirs, the rotating speakers and the
// D.I. box have fixed ones.
void CabinetAudio::getMicTypeString(float value, std::string& text, Component* component)
{
    // The index comes from the value being shown, while cabinet and position come from the stored
    // data. A value of 0.5 gives 2, "DYNAMIC 609".
    const int k = std::clamp(static_cast<int>(4.0f * value), 0, 4);
    int cab = 0, mic = 0, pos = 0;
    if (component == nullptr || !correctedTriple(component, cab, mic, pos)) {
        setText(text, kCabinetMicTexts[k]);
        return;
    }
    // Same name as microphone 3 in the table, which the consistency rules force at the rear
    // position.
    if (pos == 4 && cab <= 9 && cab != 7)
        return setText(text, "CONDENSER 87");
    // Must be tested before the bass names, whose range 15 to 20 includes the horn cabinets.
    // Cabinet 16 shows "CONDENS.460" at position 4, but "DYNAMIC 421" at position 0 with a value
    // of 0.25.
    if (pos == 4 && hasHornPosition(cab))
        return setText(text, "CONDENS.460");
    if (cab >= 15 && cab <= 20) {
        const char* const bass[5] = {"DYNAMIC 7", "DYNAMIC 421", "DYNAMIC 609", "DYNAMIC 20", "CONDESER 47"};
        return setText(text, bass[k]);
    }
    // The rotating speakers ignore the chosen microphone, so k plays no part from here to the D.I.
    // box.
    if (cab == 21 || cab == 22)
        return setText(text, "CONDENS.460");
    if (cab == 23 || cab == 24)
        return setText(text, "CONDENSER 87");
    if (cab == VaneCabinet::kDIType)
        return setText(text, "NO MIC");
    setText(text, kCabinetMicTexts[k]);
}

void CabinetAudio::getMicPosString(float value, std::string& text, Component* component)
{
    int cab = -1, mic = 0, pos = 0;
    const bool withCabinet = component != nullptr && correctedTriple(component, cab, mic, pos);
    if (withCabinet && cab == VaneCabinet::kDIType)
        return setText(text, "NO MIC");
    // The self-comparison fails only for NaN, which is then treated as 0 and shown as "ON AXIS".
    const float position = value == value ? 4.0f * value : 0.0f;
    // The range is checked before the cast: 1.0 gives 4, while 1.3 gives 5.2 and so -1. A small
    // negative such as -0.1 also gives -1 instead of being cut to 0. An index of -1 ends in an
    // empty text.
    const int k = position >= 0.0f && position < 5.0f ? static_cast<int>(position) : -1;
    if (k >= 0 && k < 4)
        return setText(text, kCabinetPositionTexts[k]);
    if (k != 4)
        return setText(text, "");
    // The fifth position is a horn on some cabinets and a rear one on others, so both are named
    // when the cabinet is unknown.
    if (!withCabinet)
        return setText(text, "Back/Horn");
    if (!CabinetAudioData::hasBackMicPos(cab))
        return setText(text, "");
    setText(text, hasHornPosition(cab) ? "HORN" : "BACK");
}

} // namespace QZ::VANE::COMP
