// korvane-factory-bank DESCRIPTION OUT   compiles the factory bank
// korvane-factory-bank --list            lists the registered types and
//                                        their parameters' IDs
//
// DESCRIPTION is a text file: "#" starts a comment; "preset NAME" starts a
// preset in the next slot; "component TYPE" appends a component of the
// registered type name to that preset's rack; "ID = VALUE" sets the last
// component's parameter (the short ID, a normalised value 0..1). Each
// preset is built in a fresh Database (the product's rack, with its fixed
// input and output) and stored as the plug-in stores a sound: the
// Database's sections as the preset's chunk, in a bank written by the
// preset manager's own bank file writer. Any unknown type, parameter or
// malformed line fails the build with its line number.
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

#include <cstdio>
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

// The preset's sound as the plug-in stores it: the Database's sections.
bool buildSound(const PresetSpec& spec, QZ::GP::MemoryStream& sound)
{
    DB::Database db;
    db.init();
    db.setSampleRate(48000.0f);
    bool ok = true;
    for (const ComponentSpec& c : spec.components) {
        const int tableID = tableIDOf(*db.getComponentsDatabase(), c.type);
        COMP::Component* component = tableID >= 0 ? db.getComponentsDatabase()->createComponent(tableID) : nullptr;
        if (component == nullptr) {
            ok = fail(c.line, "no registered component type \"" + c.type + "\" (see --list)");
            break;
        }
        db.getSoundDatabase()->getRack()->appendComponent(component, false, false);
        for (const Setting& s : c.settings) {
            COMP::ParameterBase* parameter = component->getAudio()->findParameterByID(s.id.c_str());
            if (parameter == nullptr) {
                ok = fail(s.line, c.type + " has no parameter \"" + s.id + "\" (see --list)");
                break;
            }
            parameter->setValue(s.value);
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
