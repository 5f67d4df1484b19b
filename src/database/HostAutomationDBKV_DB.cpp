#include "src/database/HostAutomationDBKV_DB.h"

#include "ab/src/InterfaceBase_AB.h"
#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/database/AudioClassLink_AUDIO.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace QZ::VANE::DB {

namespace {

// Wah, TalkWah, PhaserBT, QM5Delay, FlangerTC, Ensemble, Cabinet, Tremolo,
// SplitMix, StudioReverb, EQ_Shelf, EQ_Param, SpringReverb, Rectifier, Fender,
// Zedavedo, Distortion, NoiseGate, Rotator, VolumePedal, EQ_Graphic, Limiter,
// TubeCompressor, Audio Out, Audio In, CabinetHead, TapeDeck1, Metronom,
// Vodoviv, Zeruz, DidavuRiredud, Dizuva, AC30, TrebleBooster, Tuner, Demon,
// FuzzAce, BigFuzzPsi, Cat, SansAmp, MeZone, AutoFilter, CrossOverMix,
// LoopStation, CompPedal, RadoZev, SVT, Zedo800, MultiStepEnvelope,
// AmpFollower, LFO, StepSequencer, Bassman, ProFilter, GainBooster,
// AmpAnalyser, NoiseReduction, StepSequencer2, TapeDeck2, CryBaby.
// The foot controllers, the split and crossover A and B parts, the preset
// volume and the newest modulation types have no slots.
constexpr uint32_t kAutomatableTypes[] = {
    21000, 22000, 20000, 23000, 28000, 29000, 10000, 13000, 9000,  33000, 25000, 26000,
    27000, 16000, 30000, 15000, 17000, 19000, 31000, 14000, 32000, 18000, 24000, 3000,
    2000,  11000, 69000, 12000, 35000, 34000, 36000, 37000, 38000, 40000, 4000,  44000,
    41000, 43000, 42000, 45000, 46000, 47000, 52000, 53000, 48000, 49000, 54000, 56000,
    57000, 58000, 59000, 61000, 62000, 64000, 65000, 66000, 67000, 68000, 70000, 71000,
};
static_assert(std::size(kAutomatableTypes) == 60);

// What the samples are made of and see of the instance that forms a table:
// each automatable type's descriptor (its code, by the descriptor's type,
// and its name) in the instance's registry, the rate and the host
// interface's channels at set-up.
struct tSlotsView {
    std::vector<std::pair<std::type_index, std::uintptr_t>> m_aTypes;
    float m_fRate = 0.0f;
    uint32_t m_uInputs = 0;
    uint32_t m_uOutputs = 0;
    bool operator<(const tSlotsView& other) const
    {
        return std::tie(m_fRate, m_uInputs, m_uOutputs, m_aTypes) <
               std::tie(other.m_fRate, other.m_uInputs, other.m_uOutputs, other.m_aTypes);
    }
};

// The process's tables, one per view; never changed once formed.
struct tProcessSlots {
    std::mutex m_aLock;
    std::map<tSlotsView, std::shared_ptr<const HostAutomationDBSlots>> m_aTables;
};

tProcessSlots& processSlots()
{
    static tProcessSlots slots;
    return slots;
}

} // namespace

std::span<const uint32_t> HostAutomationDBKV::getAutomatableTypes() { return kAutomatableTypes; }

void HostAutomationDBKV::createListOfAvailableComponents(std::list<COMP::Component*>& components)
{
    for (uint32_t type : kAutomatableTypes)
        components.push_back(createComponentForAutomationSetup(static_cast<ComponentsTable>(type)));
}

std::shared_ptr<const HostAutomationDBSlots> HostAutomationDBKV::slotsToNumber()
{
    tSlotsView view;
    if (Database* database = getDatabasePtr()) {
        const ComponentsDatabase* registry = database->getComponentsDatabase();
        for (uint32_t type : kAutomatableTypes) {
            const COMP::ComponentDescriptor* descriptor = registry != nullptr ? registry->getDescriptor(type) : nullptr;
            if (descriptor != nullptr)
                view.m_aTypes.emplace_back(typeid(*descriptor),
                                           reinterpret_cast<std::uintptr_t>(descriptor->getName()));
            else
                view.m_aTypes.emplace_back(typeid(void), 0);
        }
        view.m_fRate = database->getSampleRate();
        const AUDIO::AudioClassLink* audioClass = database->getIInstrument();
        if (const QZ::AB::InterfaceBase* host = audioClass != nullptr ? audioClass->getHostInterface() : nullptr) {
            view.m_uInputs = host->getNumInputChannels();
            view.m_uOutputs = host->getNumOutputChannels();
        }
    }
    tProcessSlots& process = processSlots();
    {
        const std::lock_guard<std::mutex> hold(process.m_aLock);
        if (const auto found = process.m_aTables.find(view); found != process.m_aTables.end())
            return found->second;
    }
    // Formed outside the lock (it makes and frees sample components); of two
    // instances that formed one view at once, the first table kept serves
    // both, the same records either way.
    std::shared_ptr<const HostAutomationDBSlots> formed = formSlots();
    const std::lock_guard<std::mutex> hold(process.m_aLock);
    return process.m_aTables.emplace(view, std::move(formed)).first->second;
}

} // namespace QZ::VANE::DB
