// korvane-factory-bank DESCRIPTION OUT   compiles the factory bank
// korvane-factory-bank --list            lists the registered types and
//                                        their parameters' IDs
//
// DESCRIPTION is a text file: "#" starts a comment; "preset NAME" starts a
// preset in the next slot; "component TYPE" appends a component of the
// registered type name to that preset's rack, or names one of the rack's
// fixed components ("Audio Out", whose "PV" is the preset volume stored with
// each preset); "ID = VALUE" sets the last component's parameter (the short
// ID, a normalised value 0..1). Each preset is built in a fresh Database
// (the product's rack, with its fixed input and output) and stored as the
// plug-in stores a sound: the Database's sections as the preset's chunk, in
// a bank written by the preset manager's own bank file writer. Any unknown
// type, parameter or malformed line fails the build with its line number.
//
// Every preset carries the same date of last change: SOURCE_DATE_EPOCH when
// it is set, else a fixed date, never the build's clock, so that two builds
// of one description give the same bytes.
#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/Chunk_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"
#include "src/pm/Manager/Preset_PM.h"
#include "src/pm/Manager/Synth_PM.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace COMP = QZ::VANE::COMP;
namespace DB = QZ::VANE::DB;
namespace MGR = QZ::PM::MGR;

namespace {

// The presets' date without SOURCE_DATE_EPOCH: 2025-01-01 00:00 UTC.
constexpr uint32_t kFixedPresetDate = 1735689600;

struct Setting {
    std::string id;
    float value = 0.0f;
    int line = 0;
};

struct ComponentSpec {
    std::string type;
    std::vector<Setting> settings;
    int line = 0;
};

struct PresetSpec {
    std::string name;
    std::vector<ComponentSpec> components;
};

// The product as the bank file names it, so that the plug-in accepts it.
class FactorySynth : public MGR::Synth {
public:
    FactorySynth() : Synth("Korvane2") {}
    void setPresetChunk(QZ::GP::Stream&, MGR::Preset*) override {}
    void getPresetChunk(QZ::GP::Stream&, MGR::Preset*) override {}
    bool isCompatible(const std::string&, int) override { return true; }
    std::string getApplicationName() const override
    {
        return QZ::VANE::AUDIO::KorvaneAudioClassBase::kApplicationName;
    }
    int getVersionNumber() const override { return QZ::VANE::AUDIO::KorvaneAudioClassBase::kVersionNumber; }
};

std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    const size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

bool fail(int line, const std::string& message)
{
    std::fprintf(stderr, "korvane-factory-bank: line %d: %s\n", line, message.c_str());
    return false;
}

bool parse(std::istream& in, std::vector<PresetSpec>& presets)
{
    std::string raw;
    for (int line = 1; std::getline(in, raw); ++line) {
        const std::string text = trim(raw.substr(0, raw.find('#')));
        if (text.empty())
            continue;
        if (text.rfind("preset ", 0) == 0) {
            presets.push_back({trim(text.substr(7)), {}});
        } else if (text.rfind("component ", 0) == 0) {
            if (presets.empty())
                return fail(line, "a component before any preset");
            presets.back().components.push_back({trim(text.substr(10)), {}, line});
        } else if (const size_t equals = text.find('='); equals != std::string::npos) {
            if (presets.empty() || presets.back().components.empty())
                return fail(line, "a parameter before any component");
            std::istringstream number(trim(text.substr(equals + 1)));
            float value = 0.0f;
            if (!(number >> value) || !number.eof() || value < 0.0f || value > 1.0f)
                return fail(line, "the value must be a number from 0 to 1");
            presets.back().components.back().settings.push_back({trim(text.substr(0, equals)), value, line});
        } else {
            return fail(line, "neither preset, component nor ID = VALUE: " + text);
        }
    }
    return !presets.empty() || fail(0, "no preset");
}

int tableIDOf(const DB::ComponentsDatabase& registry, const std::string& name)
{
    for (const auto& [tableID, descriptor] : registry.getComponentsList())
        if (name == registry.getComponentName(tableID))
            return static_cast<int>(tableID);
    return -1;
}

// The rack's fixed component of the type (Audio Out ...), else a new
// component of the type appended to the rack; null when the type cannot be
// made.
COMP::Component* componentOfType(DB::Database& db, int tableID)
{
    DB::Rack* rack = db.getSoundDatabase()->getRack();
    for (COMP::Component* c = rack->getComponentList(); c != nullptr; c = c->getNext())
        if (c->isFix() && static_cast<int>(c->getComponentsTableID()) == tableID)
            return c;
    COMP::Component* component = db.getComponentsDatabase()->createComponent(tableID);
    if (component != nullptr)
        rack->appendComponent(component, false, false);
    return component;
}

// The preset's sound as the plug-in stores it: the Database's sections.
bool buildSound(const PresetSpec& spec, QZ::GP::MemoryStream& sound)
{
    DB::Database db;
    db.init();
    db.setSampleRate(48000.0f);
    bool ok = true;
    for (const ComponentSpec& c : spec.components) {
        const int tableID = tableIDOf(*db.getComponentsDatabase(), c.type);
        COMP::Component* component = tableID >= 0 ? componentOfType(db, tableID) : nullptr;
        if (component == nullptr) {
            ok = fail(c.line, "no registered component type \"" + c.type + "\" (see --list)");
            break;
        }
        for (const Setting& s : c.settings) {
            COMP::ParameterBase* parameter = component->getAudio()->findParameterByID(s.id.c_str());
            if (parameter == nullptr) {
                ok = fail(s.line, c.type + " has no parameter \"" + s.id + "\" (see --list)");
                break;
            }
            // Normalised, as a host control sets it: an int parameter's
            // own setValue would take 0.56 as choice 1.
            parameter->setNormedValue(s.value);
        }
        if (!ok)
            break;
    }
    if (ok) {
        sound.init(QZ::GP::IStorage::eReadWrite, 0, 4096);
        db.save(sound);
        ok = sound.isOk();
    }
    db.deInit();
    return ok;
}

// The presets' date of last change, in seconds since 1970: SOURCE_DATE_EPOCH
// when set and not empty, else the fixed date. False with a message when
// the variable is no such number a preset can hold.
bool presetDate(uint32_t& seconds)
{
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr || *epoch == '\0') {
        seconds = kFixedPresetDate;
        return true;
    }
    const std::string text(epoch);
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(epoch, &end, 10);
    if (text.find_first_not_of("0123456789") != std::string::npos || errno != 0 || *end != '\0' ||
        value > UINT32_MAX) {
        std::fprintf(stderr, "korvane-factory-bank: SOURCE_DATE_EPOCH \"%s\" is not a number of seconds from 0 to %u\n",
                     epoch, UINT32_MAX);
        return false;
    }
    seconds = static_cast<uint32_t>(value);
    return true;
}

// Gives the preset the date of last change. A preset takes a date other
// than the clock's only from its record, which ends with the date and the
// count of meta strings (none here): the record is written, its date
// replaced, and read back into the preset, which must then show the date.
bool stampDate(MGR::Preset& preset, uint32_t seconds)
{
    QZ::GP::MemoryStream record;
    record.init(QZ::GP::IStorage::eReadWrite, 0, 4096);
    preset.save(record);
    const int64_t length = record.getPos();
    if (!record.isOk() || length < 8)
        return false;
    QZ::GP::MemoryStorage& storage = record.getMemoryStorage();
    storage.seek(length - 8, QZ::GP::IStorage::eFromBegin);
    record.writeU32(seconds);
    storage.seek(0, QZ::GP::IStorage::eFromBegin);
    return preset.load(record) && preset.getLastChange() == seconds;
}

int list()
{
    DB::Database db;
    db.init();
    DB::ComponentsDatabase& registry = *db.getComponentsDatabase();
    for (const auto& [tableID, descriptor] : registry.getComponentsList()) {
        std::printf("%s\n", registry.getComponentName(tableID));
        COMP::Component* component = registry.createComponent(static_cast<int>(tableID));
        if (component == nullptr)
            continue;
        // Its parameters exist once it stands in a rack.
        db.getSoundDatabase()->getRack()->appendComponent(component, false, false);
        if (COMP::ComponentAudio* audio = component->getAudio())
            for (const auto& [name, parameter] : audio->getParameterCollection())
                std::printf("    %-6s %s\n", parameter->getShortID(), parameter->getDisplayName());
    }
    db.deInit();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--list")
        return list();
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane-factory-bank DESCRIPTION OUT | --list\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::vector<PresetSpec> presets;
    if (!in || !parse(in, presets))
        return 1;
    if (presets.size() > static_cast<size_t>(MGR::Bank::kNumSlots)) {
        fail(0, "more presets than a bank has slots");
        return 1;
    }

    uint32_t date = 0;
    if (!presetDate(date))
        return 1;

    FactorySynth synth;
    MGR::BankManager manager(synth.getPrefix());
    manager.setSynth(&synth);
    MGR::Bank bank(synth.getPrefix());
    bank.setBankManager(&manager);
    bank.fillWithInits();
    for (size_t slot = 0; slot < presets.size(); ++slot) {
        QZ::GP::MemoryStream sound;
        if (!buildSound(presets[slot], sound))
            return 1;
        MGR::Preset* preset = synth.createPreset();
        preset->setName(presets[slot].name + MGR::PresetCollection::kNameMark);
        preset->setAuthor("Korvane");
        preset->getChunk()->setStream(sound);
        bank.getPresetCollection()[slot] = preset;
        if (!stampDate(*preset, date)) {
            fail(0, "cannot date the preset " + presets[slot].name);
            return 1;
        }
    }
    const std::filesystem::path out(argv[2]);
    std::error_code error;
    std::filesystem::create_directories(out.parent_path(), error);
    QZ::GP::FileName file;
    file.setFullFromSystemPath(out.string());
    const bool saved = bank.save(file, false);
    bank.setBankManager(nullptr);
    manager.resetSynth();
    manager.deInit();
    if (!saved) {
        std::fprintf(stderr, "korvane-factory-bank: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
