#include "src/components/CabinetHead/SpeakerLoadDispatch_COMP.h"

#include "src/components/AC30/AC30AudioData_COMP.h"
#include "src/components/Bassman/BassmanAudioData_COMP.h"
#include "src/components/Fender/FenderAudioData_COMP.h"
#include "src/components/RadoZev/RadoZevAudioData_COMP.h"
#include "src/components/Rectifier/RectifierAudioData_COMP.h"
#include "src/components/SVT/SVTAudioData_COMP.h"
#include "src/components/V6Amp/V6AmpAudioData_COMP.h"
#include "src/components/VevozIdu/VevozIduAudioData_COMP.h"
#include "src/components/Zedo800/Zedo800AudioData_COMP.h"
#include "src/components/Zeruz/ZeruzAudioData_COMP.h"

#include <cstdint>

namespace QZ::VANE::COMP {

namespace {

// The amplifiers that take a speaker load: the table IDs of the rectifier,
// Fender, Zeruz, AC30, Rado Zev, SVT, JCM, Bassman, V6 and VevozIdu models.
constexpr unsigned long kLoadTakers[] = {16000, 30000, 34000, 38000, 49000, 54000, 56000, 62000, 77000, 79000};
constexpr int kNumLoadTakers = sizeof(kLoadTakers) / sizeof(kLoadTakers[0]);
// An amplifier found above a head that takes no load.
constexpr unsigned long kAmplifierWithoutLoad = 80000;

// Every amplifier model, in the order of kLoadTakers; 77000 is the V6Amp
// output stage and 79000 the VevozIdu kernel, which no registered component
// carries yet.
std::atomic<SpeakerLoadDispatch::Sender> s_aSpeakerLoadSenders[kNumLoadTakers] = {
    &SpeakerLoadDispatch::toKernel<RectifierAudioData>, // 16000
    &SpeakerLoadDispatch::toKernel<FenderAudioData>,    // 30000
    &SpeakerLoadDispatch::toKernel<ZeruzAudioData>,     // 34000
    &SpeakerLoadDispatch::toKernel<AC30AudioData>,      // 38000
    &SpeakerLoadDispatch::toKernel<RadoZevAudioData>,   // 49000
    &SpeakerLoadDispatch::toKernel<SVTAudioData>,       // 54000
    &SpeakerLoadDispatch::toKernel<Zedo800AudioData>,   // 56000
    &SpeakerLoadDispatch::toKernel<BassmanAudioData>,   // 62000
    &V6AmpAudioData::receiveSpeakerLoad,                // 77000 (checks the data)
    &VevozIduAudioData::receiveSpeakerLoad,             // 79000 (checks the data)
};

} // namespace

std::atomic<SpeakerLoadDispatch::Sender>* SpeakerLoadDispatch::entry(unsigned long tableID)
{
    for (int i = 0; i < kNumLoadTakers; ++i) {
        if (kLoadTakers[i] == tableID)
            return &s_aSpeakerLoadSenders[i];
    }
    return nullptr;
}

bool SpeakerLoadDispatch::isAmplifier(unsigned long tableID)
{
    return tableID == kAmplifierWithoutLoad || entry(tableID) != nullptr;
}

SpeakerLoadDispatch::Sender SpeakerLoadDispatch::getSender(unsigned long tableID)
{
    std::atomic<Sender>* e = entry(tableID);
    return e != nullptr ? e->load(std::memory_order_acquire) : nullptr;
}

void SpeakerLoadDispatch::setSender(unsigned long tableID, Sender sender)
{
    if (std::atomic<Sender>* e = entry(tableID))
        e->store(sender, std::memory_order_release);
}

} // namespace QZ::VANE::COMP
