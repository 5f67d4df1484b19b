/*
 * Runs the cabinet kernel for the head and ties it to its neighbours in the rack. Each recompile
 * looks up the amplifier above and the cabinet directly below and stores them in the audio data,
 * where doBuffer and onControlRate read them on the audio thread. Changes from the editing side go
 * through withData, which holds a rack blocker for as long as it touches that data. The kernel's
 * line memory belongs to this unit: it is reserved at construction and attached in init.
 */
#include "src/components/CabinetHead/CabinetHeadAudio_COMP.h"

#include "src/components/Cabinet/Cabinet_COMP.h"
#include "src/components/CabinetHead/CabinetHeadPresets_COMP.h"
#include "src/components/CabinetHead/CabinetHead_COMP.h"
#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/components/CabinetHead/SpeakerLoadDispatch_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace QZ::VANE::COMP {

namespace {

// The nearest amplifier above the head that is not suspended; another head
// that is not suspended ends the search; suspended ones are passed over.
Component* findAmplifierAbove(const Component* head)
{
    for (Component* above = head->getPrevItem(); above != nullptr; above = above->getPrevItem()) {
        const unsigned long id = above->getComponentsTableID();
        // Tested before the type, so a suspended head in between does not hide the amplifier above
        // it.
        if (above->isSuspended())
            continue;
        if (SpeakerLoadDispatch::isAmplifier(id))
            return above;
        if (id == CabinetHead::kTableID)
            return nullptr;
    }
    return nullptr;
}

} // namespace

CabinetHeadAudio::CabinetHeadAudio()
{
    // Reserved once at the kernel's full size, since the kernel is given a raw pointer into this
    // memory and a later reallocation would leave that pointer dangling.
    m_aLineMemory.reserve(QZ::DSP::VaneCabinet::kStorageFloats);
}

void CabinetHeadAudio::loadFirstLocalPreset()
{
    Component* head = getComponent();
    DatabaseLink* link = DatabaseLink::of(getDatabasePtr());
    ComponentsDatabaseLink* components = link != nullptr ? link->getComponentsDatabase() : nullptr;
    const int count = components != nullptr ? components->getNumLocalPresets(CabinetHead::kTableID) : 0;
    if (head == nullptr || count == 0)
        return;
    // The first preset that is not one an amplifier gives its head: the
    // head's own "INIT" ranks first where the list has it, but a folder made
    // before the head had a preset of its own lists the amplifiers' first.
    std::vector<bool> amplifiers(static_cast<size_t>(count), false);
    for (const tCabinetHeadPreset& preset : CabinetHeadPresets::s_InitPresets) {
        // A name the list does not have gives no usable index and marks nothing. Presets that
        // match no amplifier's name, such as a user's own, stay false and can be chosen: with the
        // list {amplifier, amplifier, own} the marks are {true, true, false} and index 2 is
        // loaded.
        const int index = components->getLocalPresetNumber(CabinetHead::kTableID, preset.name);
        if (index >= 0 && index < count && preset.name != std::string_view(CabinetHeadPresets::kOwnPresetName))
            amplifiers[static_cast<size_t>(index)] = true;
    }
    const auto first = std::find(amplifiers.begin(), amplifiers.end(), false);
    if (first != amplifiers.end()) {
        components->loadLocalPreset(head, static_cast<int>(first - amplifiers.begin()));
        return;
    }
    // Only the amplifiers' presets: the head keeps its defaults, which are
    // its own preset's state, under that preset's name.
    head->setComponentTemplateNameFromPreset(CabinetHeadPresets::kOwnPresetName);
}

void CabinetHeadAudio::init()
{
    AudioComponentAU::init();
    // The internal copy is what withData works on while the head is not plugged in, so its kernel
    // needs the line memory already at this point.
    m_aInternalCopy.m_aKernel.setStorage(m_aLineMemory.data());
}

template <class F>
void CabinetHeadAudio::withData(F f)
{
    // The blocker lives until f returns, which keeps the data valid for the whole call. Without
    // audio data f is not run at all, so callers must not count on its effects.
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (ComponentAudioData* data = getInternalAudioData(blocker))
        f(*static_cast<CabinetHeadAudioData*>(data));
}

void CabinetHeadAudio::registerParameters()
{
    CompAudioBase::registerParameters();
    registerParameter<float>(&m_aMasterVolumeAdaptor, "Master Volume", "MV", getMasterVolumeString, true, false);
    Parameter<bool>* learn = registerParameter<bool>(&m_aLevelLearnAdaptor, "Learn Volume", "LL", CONV::on_off, false, false);
    // Learning is a momentary action that ends by itself, so the switch is kept away from
    // modulation and automation.
    learn->setFlag(ParameterBase::kSwitch, true);
    learn->setFlag(ParameterBase::kNoModulation, true);
    learn->setFlag(ParameterBase::kAutomatable, false);
    learn->setVersionStamp(kLearnVolumeStamp);
}

void CabinetHeadAudio::initParameters()
{
    // 1.0 is the top of the range and stands for 0 dB in the scale learnStep uses (30 x 1 - 30).
    if (ParameterBase* master = findParameterByName("Master Volume"))
        master->setDefaultValue(1.0f);
}

void CabinetHeadAudio::onRecompile()
{
    auto* head = static_cast<CabinetHead*>(getComponent());
    if (head == nullptr)
        return;
    Component* amp = findAmplifierAbove(head);
    Component* below = head->getNext();
    // Only the cabinet directly below counts for the load, whatever the other cabinets of the run
    // are. One that got no slot also yields -1, and then no amplifier is linked.
    const int slot = below != nullptr && below->getComponentsTableID() == Cabinet::kTableID
                         ? static_cast<Cabinet*>(below)->getSubCabID()
                         : -1;
    // The only cabinet of the run sounds even while it is suspended (its slot
    // stays on), so the kernel renders it.
    const auto& cabinets = head->getCabinets();
    int active = head->getNumActiveSubCabs();
    if (active == 0 && cabinets.size() == 1 && cabinets.front()->isSubCabIDSet())
        active = 1;
    withData([&](CabinetHeadAudioData& d) {
        // The link is dropped first, so it stays null when no amplifier or no slot is found, and
        // an amplifier from the previous rack layout is not kept.
        CabinetHeadAudioData::store<Component*>(d.m_pLinkedAmp, nullptr);
        CabinetHeadAudioData::store(d.m_iAmpTableID, 0);
        CabinetHeadAudioData::store(d.m_iLinkedSlot, slot);
        if (amp != nullptr && slot != -1) {
            CabinetHeadAudioData::store(d.m_iAmpTableID, static_cast<int32_t>(amp->getComponentsTableID()));
            CabinetHeadAudioData::store(d.m_pLinkedAmp, amp);
            // Must come after the slot, the table ID and the amplifier are stored, because
            // tellAmpImpedance reads all three back from the data.
            d.tellAmpImpedance();
        }
        CabinetHeadAudioData::store(d.m_iActiveCabinets, active);
    });
}

void CabinetHeadAudio::setSampleRate(float sampleRate, int controlPeriod)
{
    withData([&](CabinetHeadAudioData& d) {
        d.setKernelSampleRate(sampleRate, controlPeriod);
        d.tellAmpImpedance();
        // Rounded to whole samples: 48000 Hz gives 240000. A learning run already under way keeps
        // the count it started with, as learnVolume copies the length at its start.
        CabinetHeadAudioData::store(d.m_iLearnLength, static_cast<int32_t>(sampleRate * 5.0f + 0.5f));
    });
}

void CabinetHeadAudio::suspend()
{
    ComponentAudio::suspend();
    withData([](CabinetHeadAudioData& d) {
        d.m_aKernel.suspend();
        // Switching the head off ends learning at the level reached so far; resume does not start
        // it again.
        d.learnVolume(false);
        CabinetHeadAudioData::store(d.m_bSuspended, true);
    });
}

void CabinetHeadAudio::resume()
{
    ComponentAudio::resume();
    withData([](CabinetHeadAudioData& d) {
        d.m_aKernel.resume();
        CabinetHeadAudioData::store(d.m_bSuspended, false);
    });
}

int CabinetHeadAudio::doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
{
    auto* d = static_cast<CabinetHeadAudioData*>(data);
    const bool rendered = CabinetHeadAudioData::load(d->m_iActiveCabinets) != 0;
    if (rendered) {
        d->m_aKernel.processBuffer(d->m_pInputs, d->m_pOutputs, frames);
    } else {
        // With no active cabinet the input goes out unchanged, and the kernel is not run.
        for (int c = 0; c < CabinetHeadAudioData::kNumOutputs; ++c)
            std::copy(d->m_pInputs[c], d->m_pInputs[c] + frames, d->m_pOutputs[c]);
    }
    // After the output is written, because learnStep reads the peaks of this buffer and may scale
    // its samples.
    if (d->getLearnVolumeButtonState())
        d->learnStep(frames, rendered);
    return frames;
}

void CabinetHeadAudio::onControlRate(ComponentAudioData* data, AudioSystemData*)
{
    auto* d = static_cast<CabinetHeadAudioData*>(data);
    d->m_aKernel.onControlRate();
    const int slot = CabinetHeadAudioData::load(d->m_iLinkedSlot);
    // The load is sent again only when the kernel flags a change in the linked slot, so a tick
    // without one takes no rack blocker here.
    if (slot != -1 && d->m_aKernel.isSpeakerLoadChanged(slot) && CabinetHeadAudioData::load(d->m_pLinkedAmp) != nullptr)
        d->tellAmpImpedance();
}

void CabinetHeadAudio::getMasterVolumeString(float value, std::string& text, Component* component)
{
    if (component != nullptr)
        QZ::DSP::VaneCabinet::getMasterVolumeString(value, text);
}

} // namespace QZ::VANE::COMP
