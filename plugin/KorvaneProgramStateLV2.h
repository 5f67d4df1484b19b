// The plug-in side of the program-state extension (KorvaneProgramState.h).
// The bundle's descriptors are the host library's with three entries
// wrapped: instantiation notes which process the factory made for the new
// instance (the factory the bundle registers is newNotedProcess), so that
// the extension reaches the instance's product; cleanup forgets the
// instance; extension_data answers the extension and hands every other URI
// to the host library. Included by the bundle's entry file only.
#pragma once

#include "plugin/KorvaneProgramState.h"
#include "platform/hostlib/HostLibLV2.h"
#include "rtas/NativeProcess_RTAS.h"
#include "rtas/NativeRtasProcess_RTAS.h"
#include "rtas/Synth_RTAS.h"
#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"
#include "gp/src/Common/StringHelpers_GP.h"
#include "src/components/Stompdesk2/Stompdesk2Interface_COMP.h"
#include "src/components/TapeDeck/TapeDeckComponent_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_AUDIO.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"

#include <lv2/core/lv2.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace korvane_lv2 {

namespace program_state {

// The process the factory made last on this thread: the host library makes
// one inside every instantiation, on the instantiating thread.
inline thread_local QZ::HOSTLIB::Process* t_pMadeProcess = nullptr;

// Every live instance's process.
struct Instances {
    std::mutex lock;
    std::map<LV2_Handle, QZ::HOSTLIB::Process*> processes;
};

inline Instances& instances()
{
    static Instances all;
    return all;
}

inline QZ::HOSTLIB::Process* processOf(LV2_Handle handle)
{
    Instances& all = instances();
    const std::lock_guard<std::mutex> hold(all.lock);
    const auto found = all.processes.find(handle);
    return found != all.processes.end() ? found->second : nullptr;
}

inline QZ::VANE::AUDIO::KorvaneAudioClassBase* productOf(LV2_Handle handle)
{
    auto* native = dynamic_cast<QZ::RTAS::NativeProcess*>(processOf(handle));
    QZ::RTAS::Synth* synth = native != nullptr ? native->getSynth() : nullptr;
    return synth != nullptr ? dynamic_cast<QZ::VANE::AUDIO::KorvaneAudioClassBase*>(synth->getInstrument()) : nullptr;
}

inline QZ::PM::MGR::BankManager* bankManagerOf(LV2_Handle handle)
{
    QZ::VANE::AUDIO::KorvaneAudioClassBase* product = productOf(handle);
    return product != nullptr ? product->getBankManager() : nullptr;
}

inline int32_t getProgramChanges(void* instance, uint32_t* done, uint32_t* loaded)
{
    *done = 0;
    *loaded = 0;
    const QZ::PM::MGR::BankManager* banks = bankManagerOf(instance);
    if (banks == nullptr)
        return 0;
    // The thread counts a load before the request: read in the other order,
    // a request counted done has its load counted too.
    *done = banks->getProgramChangesDone();
    *loaded = banks->getProgramChangesLoaded();
    return 1;
}

// A stored preset name as a host shows and finds it: the name mark the
// preset manager keeps after a name's base (0x1F: "Crunch\x1F", a numbered
// "Clean\x1F 2") goes, as does any other control character, which hosts show
// as a hidden character and cannot write into their sessions' XML; what the
// user typed stays ("Crunch", "Clean 2").
inline std::string hostPresetName(const std::string& stored)
{
    std::string name;
    for (size_t i = 0; i < stored.size(); ++i) {
        const auto c = static_cast<unsigned char>(stored[i]);
        if (c >= 0x20 && c != 0x7F)
            name += stored[i];
        else if (c == static_cast<unsigned char>(QZ::PM::MGR::PresetCollection::kNameMark) && i + 1 < stored.size() &&
                 stored[i + 1] != ' ')
            name += ' '; // a mark inside a word parts it, as the editor shows it
    }
    const size_t first = name.find_first_not_of(' ');
    const size_t last = name.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
}

inline int32_t getPresetName(void* instance, uint32_t program, char* name, uint32_t capacity)
{
    if (capacity > 0)
        name[0] = '\0';
    const QZ::PM::MGR::BankManager* banks = bankManagerOf(instance);
    QZ::PM::MGR::PresetCollection* bank = banks != nullptr ? banks->getSelectedBank() : nullptr;
    if (bank == nullptr || program > INT32_MAX || bank->isPresetEmpty(int(program)))
        return 0;
    const std::string text = QZ::GP::makePlatformString(hostPresetName(bank->getPresetName(int(program), false)),
                                                        QZ::GP::eStringEncodingMacRoman);
    if (capacity > 0) {
        const size_t n = std::min<size_t>(text.size(), capacity - 1);
        std::memcpy(name, text.data(), n);
        name[n] = '\0';
    }
    return 1;
}

inline int32_t hasBank(void* instance, uint32_t bank)
{
    const QZ::PM::MGR::BankManager* banks = bankManagerOf(instance);
    return banks != nullptr && bank < uint32_t(std::max(banks->getNumBanks(), 0)) &&
                   banks->getBank(int(bank)) != nullptr
               ? 1
               : 0;
}

// Whether a tape deck of the rack model waits for its playback's
// read-ahead after a seek (an opened take, a locate, a rewind).
inline bool isDeckReadAheadPending(const QZ::VANE::DB::Database& database)
{
    const QZ::VANE::DB::SoundDatabase* sound = database.getSoundDatabase();
    const QZ::VANE::DB::Rack* rack = sound != nullptr ? sound->getRack() : nullptr;
    if (rack == nullptr)
        return false;
    for (const QZ::VANE::COMP::Component* component : {rack->getPlayer(), rack->getSecondPlayer()}) {
        const auto* deck = dynamic_cast<const QZ::VANE::COMP::TapeDeckComponent*>(component);
        if (deck != nullptr && deck->isReadAheadPending())
            return true;
    }
    return false;
}

// The instance's threads' work for requests: the program changes, the
// preset search, the foot controller's input, the rack's background work
// and the decks' read-ahead, each asked where its thread leaves its mark.
// The instance's Database, its racks, their decks, preset manager and
// Stompdesk 2 interface live from its instantiation to its cleanup, the
// only times their pointers are written.
inline int32_t getWorkInProgress(void* instance)
{
    QZ::VANE::AUDIO::KorvaneAudioClassBase* product = productOf(instance);
    const QZ::PM::MGR::BankManager* banks = product != nullptr ? product->getBankManager() : nullptr;
    const QZ::VANE::DB::Database* database = product != nullptr ? product->getDatabasePtr() : nullptr;
    const QZ::VANE::COMP::Stompdesk2Interface* desk =
        database != nullptr ? database->getStompdesk2Interface() : nullptr;
    const QZ::VANE::AUDIO::Rack* rack = database != nullptr ? database->getAudioRack() : nullptr;
    const bool working = (banks != nullptr && (banks->getIsProgramChangeInProgress() || banks->getIsSearchInProcess())) ||
                         (desk != nullptr && desk->isWorkInProgress()) ||
                         (rack != nullptr && rack->isBackgroundWorkPending()) ||
                         (database != nullptr && isDeckReadAheadPending(*database));
    return working ? 1 : 0;
}

inline std::vector<LV2_Descriptor>& descriptors();

inline LV2_Handle instantiate(const LV2_Descriptor* descriptor, double rate, const char* bundle,
                              const LV2_Feature* const* features)
{
    const LV2_Descriptor* inner = QZ::HOSTLIB::HostLib::descriptor(uint32_t(descriptor - descriptors().data()));
    t_pMadeProcess = nullptr;
    LV2_Handle handle = inner->instantiate(inner, rate, bundle, features);
    if (handle != nullptr) {
        Instances& all = instances();
        const std::lock_guard<std::mutex> hold(all.lock);
        all.processes[handle] = t_pMadeProcess;
    }
    t_pMadeProcess = nullptr;
    return handle;
}

inline void cleanup(LV2_Handle handle)
{
    {
        Instances& all = instances();
        const std::lock_guard<std::mutex> hold(all.lock);
        all.processes.erase(handle);
    }
    QZ::HOSTLIB::HostLib::descriptor(0)->cleanup(handle);
}

inline const void* extensionData(const char* uri)
{
    static const KorvaneProgramStateInterface programs = {getProgramChanges, getPresetName, hasBank,
                                                          getWorkInProgress};
    if (std::strcmp(uri, KORVANE_PROGRAM_STATE_URI) == 0 || std::strcmp(uri, KORVANE_PROGRAM_STATE_WORK_URI) == 0)
        return &programs;
    return QZ::HOSTLIB::HostLib::descriptor(0)->extension_data(uri);
}

// The host library's descriptors, wrapped; made once, after the effect
// types are registered.
inline std::vector<LV2_Descriptor>& descriptors()
{
    static std::vector<LV2_Descriptor> wrapped = [] {
        std::vector<LV2_Descriptor> all;
        for (uint32_t i = 0; const LV2_Descriptor* inner = QZ::HOSTLIB::HostLib::descriptor(i); ++i) {
            LV2_Descriptor d = *inner;
            d.instantiate = instantiate;
            d.cleanup = cleanup;
            d.extension_data = extensionData;
            all.push_back(d);
        }
        return all;
    }();
    return wrapped;
}

} // namespace program_state

// The process factory the bundle registers: the product's, noting the
// process it made for the instantiation in progress.
inline QZ::HOSTLIB::Process* newNotedProcess()
{
    QZ::HOSTLIB::Process* process = QZ::RTAS::NewQZASPProcess();
    program_state::t_pMadeProcess = process;
    return process;
}

// The bundle's descriptor of effect type index; null past the last.
inline const LV2_Descriptor* descriptor(uint32_t index)
{
    std::vector<LV2_Descriptor>& all = program_state::descriptors();
    return index < all.size() ? &all[index] : nullptr;
}

} // namespace korvane_lv2
