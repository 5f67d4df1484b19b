// korvane-editor [--plugin mono|stereo] [--input WAV] [--seconds S]
//                [--full-screen] [--screenshot F.png]
//
// The stand-alone program: one instance of the plug-in in this process,
// shown in the product's main window. There is no audio device: the input
// (a WAV, looped, else silence) is rendered in real time into nothing, so
// meters and tools run as they would. Prints the window's id ("window 0x…")
// and its size. The window comes back where it was last closed.
#include "rtas/NativeRtasProcess_RTAS.h"
#include "rtas/Synth_RTAS.h"
#include "src/Products/Korvane/KorvaneEditor_APP.h"
#include "src/Products/Korvane/Startup_APP.h"
#include "src/Products/Korvane/TargetInfo_DB.h"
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
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace QZ;

namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = korvane_tools::RealTimeInput::kBlock;

struct Options {
    std::string plugin = "stereo";
    std::string input;
    std::string screenshot;
    double seconds = 2.0;
    bool fullScreen = false;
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

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: korvane-editor [--plugin mono|stereo] [--input WAV] [--seconds S] [--full-screen]"
                             " [--screenshot F.png]\n");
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
                const auto end = std::chrono::steady_clock::now() +
                                 std::chrono::milliseconds(int64_t(options.seconds * 1000.0));
                while (std::chrono::steady_clock::now() < end && !window.isNull()) {
                    loop.pump();
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                const GP::Point size = window.getSize(true);
                std::printf("size %d %d\n", size.x, size.y);
                std::fflush(stdout);
                if (!options.screenshot.empty() && !screenshot(forms, options.screenshot)) {
                    std::fprintf(stderr, "korvane-editor: cannot write %s\n", options.screenshot.c_str());
                    status = 1;
                }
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
