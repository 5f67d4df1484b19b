// korvane-editor [--plugin mono|stereo] [--input WAV] [--seconds S]
//                [--full-screen] [--screenshot F.png] [--assign-key K]
//
// The stand-alone program: one instance of the plug-in in this process,
// shown in the product's main window. There is no audio device: the input
// (a WAV, looped, else silence) is rendered in real time into nothing, so
// meters and tools run as they would. Prints the window's id ("window 0x…")
// and its size. The window comes back where it was last closed.
// --assign-key K assigns the computer key whose code is the character K to
// the Audio In's noise gate switch ("Gate"), prints
// "switch <name> <value>" and then the new value whenever it changes, so a
// key typed into the window can be followed to the engine.
#include "rtas/NativeRtasProcess_RTAS.h"
#include "rtas/Synth_RTAS.h"
#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"
#include "src/Products/Korvane/KorvaneEditor_APP.h"
#include "src/Products/Korvane/Startup_APP.h"
#include "ab/src/Instrument_AB.h"
#include "src/Products/Korvane/TargetInfo_DB.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/DatabaseOwner_DB.h"
#include "src/database/KeyboardEvent_AUDIO.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/gui/GuiPreferences_GUI.h"
#include "src/gui/KorvaneFormManagerKV_GUI.h"
#include "src/gui/KorvaneWindowBase_GUI.h"
#include "tools/common/PicturePng.h"
#include "tools/korvane-uihost/RealTimeInput.h"
#include "uia/src/Services/CGPicture_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"
#include "platform/mainloop/MainLoopPosix.h"


#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace QZ;

namespace {

namespace COMP = VANE::COMP;
namespace DB = VANE::DB;
namespace AUDIO = VANE::AUDIO;

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = korvane_tools::RealTimeInput::kBlock;

struct Options {
    std::string plugin = "stereo";
    std::string input;
    std::string screenshot;
    double seconds = 2.0;
    bool fullScreen = false;
    char assignKey = 0;
};

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--full-screen")
            o.fullScreen = true;
        else if (a == "--plugin" && hasValue)
            o.plugin = argv[++i];
        else if (a == "--input" && hasValue)
            o.input = argv[++i];
        else if (a == "--screenshot" && hasValue)
            o.screenshot = argv[++i];
        else if (a == "--seconds" && hasValue)
            o.seconds = std::atof(argv[++i]);
        else if (a == "--assign-key" && hasValue && std::strlen(argv[i + 1]) == 1)
            o.assignKey = argv[++i][0];
        else
            return false;
    }
    return (o.plugin == "mono" || o.plugin == "stereo") && o.seconds >= 0.0;
}

// The forms as the window shows them, drawn whole into a picture of their
// size.
bool screenshot(VANE::GUI::KorvaneFormManagerKV& forms, const std::string& path)
{
    const GP::Point size = forms.getSize();
    UIA::CGPicture picture;
    if (!picture.setSize(size.x, size.y, true))
        return false;
    forms.onDraw(picture, false);
    return korvane_tools::writePicturePng(picture, path);
}

// The Audio In's noise gate switch ("Gate"), marked as a switch as its panel
// marks it: a switch the engine keeps in any state (a tape deck's loop, by
// contrast, stays off without a file). Null when the rack has no Audio In.
COMP::ParameterBase* gateSwitch(const DB::Rack& rack)
{
    constexpr unsigned long kAudioInTableID = 2000;
    for (int32_t slot = 0; slot < DB::Rack::eNumFixSlots; ++slot) {
        COMP::Component* component = rack.getFixComponent(DB::Rack::eFixSlot(slot));
        if (component == nullptr || !component->hasAudio() || component->getComponentsTableID() != kAudioInTableID)
            continue;
        COMP::ParameterBase* gate = component->getAudio()->findParameterByName("Gate");
        if (gate != nullptr)
            gate->setFlag(COMP::ParameterBase::kSwitch, true);
        return gate;
    }
    return nullptr;
}

// Assigns the key to that switch through real-time control, as the
// assignment editor would; null when the instance has none.
COMP::ParameterBase* assignKeyToSwitch(RTAS::Synth* synth, char key)
{
    auto* owner = dynamic_cast<DB::DatabaseOwner*>(synth->getInstrument());
    DB::Database* database = owner != nullptr ? owner->getDatabasePtr() : nullptr;
    if (database == nullptr || database->getSoundDatabase() == nullptr || database->getRealTimeControlDB() == nullptr)
        return nullptr;
    COMP::ParameterBase* target = gateSwitch(*database->getSoundDatabase()->getRack());
    if (target == nullptr)
        return nullptr;
    AUDIO::KeyboardEvent press;
    press.setupEvent(key, true);
    database->getRealTimeControlDB()->getRemoteControlDB().setRemoteControl(target, press.getFingerprint());
    return target;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: korvane-editor [--plugin mono|stereo] [--input WAV] [--seconds S] [--full-screen]"
                             " [--screenshot F.png] [--assign-key K]\n");
        return 2;
    }
    VANE::DB::TargetInfo::setStandalone(true);
    if (!__qz_rtas_startup()) {
        std::fprintf(stderr, "korvane-editor: the plug-in did not start\n");
        return 1;
    }
    const HOSTLIB::EffectType stereo{0x717A5353, 1, 1, "urn:quazar:korvane2:qzSS"};
    const HOSTLIB::EffectType mono{0x717A4D53, 0, 1, "urn:quazar:korvane2:qzMS"};
    HOSTLIB::MidiNode midi;
    HOSTLIB::HostTransport transport;
    std::unique_ptr<RTAS::NativeRtasProcess> process(static_cast<RTAS::NativeRtasProcess*>(RTAS::NewQZASPProcess()));
    process->m_pMidiNode = &midi;
    process->m_pTransport = &transport;
    const bool isMono = options.plugin == "mono";
    int status = 0;
    if (!process->effectInit(isMono ? mono : stereo, kRate) || process->getSynth() == nullptr ||
        process->getSynth()->getResourceManager() == nullptr) {
        std::fprintf(stderr, "korvane-editor: the instance or its skin did not start\n");
        status = 1;
    } else {
        process->activate();
        RTAS::Synth* synth = process->getSynth();
        {
            VANE::GUI::KorvaneWindowKV window(synth->getResourceManager());
            UIA::WindowBase::CreateData data;
            data.setTitle("Korvane2");
            if (!window.create(data)) {
                std::fprintf(stderr, "korvane-editor: no window\n");
                status = 1;
            } else {
                auto& forms = static_cast<VANE::GUI::KorvaneFormManagerKV&>(*window.getKorvaneFormManager());
                VANE::APP::KorvaneEditor::attachToInstance(forms, synth);
                const int x = VANE::GUI::readIntPreference(VANE::GUI::KorvaneWindowBase::kPosXKey, -1);
                const int y = VANE::GUI::readIntPreference(VANE::GUI::KorvaneWindowBase::kPosYKey, -1);
                if (x >= 0 && y >= 0)
                    window.setPosition(GP::Point(x, y), false);
                window.show(true);
                if (options.fullScreen)
                    window.setFullScreen(true);
                COMP::ParameterBase* keySwitch = nullptr;
                float switchValue = 0.0f;
                if (options.assignKey != 0) {
                    keySwitch = assignKeyToSwitch(synth, options.assignKey);
                    if (keySwitch == nullptr) {
                        std::fprintf(stderr, "korvane-editor: no switch to assign the key to\n");
                        status = 1;
                    } else {
                        switchValue = keySwitch->getNormedValue();
                        std::printf("switch %s %g\n", keySwitch->getShortID(), double(switchValue));
                    }
                }
                std::printf("window 0x%lx\n", reinterpret_cast<unsigned long>(window.getOSHandle()));
                std::fflush(stdout);
                std::atomic<bool> stop{false};
                korvane_tools::RealTimeInput input(options.input);
                std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
                std::thread audio([&] {
                    input.run(kRate, stop, [&](float* left, float* right) {
                        float* inputs[2] = {left, right};
                        float* outputs[2] = {out[0].data(), out[1].data()};
                        process->renderAudio(inputs, outputs, int32_t(kBlock));
                    });
                });
                auto& loop = UIA::DETAIL::MainLoopPosix::getMain();
                // As in a host's editor, the window's loop runs the instance's
                // main-thread work, beside the panels it reaches.
                auto* audioClass = dynamic_cast<VANE::AUDIO::KorvaneAudioClassBase*>(synth->getInstrument());
                if (audioClass != nullptr)
                    audioClass->setIdleFromEditor(true);
                const auto end = std::chrono::steady_clock::now() +
                                 std::chrono::milliseconds(int64_t(options.seconds * 1000.0));
                while (std::chrono::steady_clock::now() < end && !window.isNull()) {
                    loop.pump();
                    if (audioClass != nullptr)
                        audioClass->serviceIdle();
                    if (keySwitch != nullptr && keySwitch->getNormedValue() != switchValue) {
                        switchValue = keySwitch->getNormedValue();
                        std::printf("switch %s %g\n", keySwitch->getShortID(), double(switchValue));
                        std::fflush(stdout);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                const GP::Point size = window.getSize(true);
                std::printf("size %d %d\n", size.x, size.y);
                std::fflush(stdout);
                if (!options.screenshot.empty() && !screenshot(forms, options.screenshot)) {
                    std::fprintf(stderr, "korvane-editor: cannot write %s\n", options.screenshot.c_str());
                    status = 1;
                }
                if (audioClass != nullptr)
                    audioClass->setIdleFromEditor(false);
                stop.store(true);
                audio.join();
                if (!window.isNull())
                    window.destroy();
            }
        }
    }
    process.reset();
    __qz_rtas_shutdown();
    return status;
}
