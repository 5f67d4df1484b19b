// The open editor at rest as a host runs it: a stereo instance with the
// built skin, its editor in a host window on a virtual X display that the
// benchmark starts, the audio rendering silence on a thread of its own in
// real time, and the host's 30 idle calls a second with the host asleep
// between them (so every call meets caches another program had meanwhile,
// as in a real host). One iteration is one second; its time is the CPU time
// the idle calls took on the host's thread (manual time): 3 ms per
// iteration are 0.3 % of a core (--benchmark_filter=EditorAtRest).
#include "tests/uia/XvfbServer.h"

#include "bench/DSPLibraryHandover.h"
#include "platform/mainloop/MainLoopPosix.h"
#include "rtas/NativeRtasProcess_RTAS.h"
#include "src/Products/Korvane/KorvaneEditor_APP.h"
#include "src/Products/Korvane/KorvanePlugIn_APP.h"
#include "src/Products/Korvane/Startup_APP.h"
#include "uia/src/Services/AttachedWindow_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace QZ;

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 256;
constexpr int kIdleCallsPerSecond = 30;
constexpr auto kIdlePeriod = std::chrono::nanoseconds(1000000000 / kIdleCallsPerSecond);
constexpr int kSettleSeconds = 3; // the rack built, the first paints done

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// An instance whose editor is open in a parent window of another X
// connection (the host's), its audio running in real time on a thread.
class HostedEditor {
public:
    explicit HostedEditor(Display* host) : m_pHost(host)
    {
        m_process.reset(static_cast<RTAS::NativeRtasProcess*>(RTAS::NewQZASPProcess()));
        m_process->m_pMidiNode = &m_midi;
        m_process->m_pTransport = &m_transport;
        const HOSTLIB::EffectType stereo{0x717A5353, 1, 1, "urn:quazar:korvane2:qzSS"};
        if (!m_process->effectInit(stereo, kRate))
            return;
        auto* plugIn = dynamic_cast<VANE::APP::KorvanePlugIn*>(m_process->getSynth());
        if (plugIn == nullptr)
            return;
        if (plugIn->getEditor() == nullptr) {
            m_resources.init(1, 1);
            plugIn->setResourceManager(&m_resources);
            plugIn->init();
        }
        m_pEditor = static_cast<VANE::APP::KorvaneEditor*>(plugIn->getEditor());
        if (m_pEditor == nullptr)
            return;
        const GP::Point size = m_pEditor->getWindowSize();
        m_parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, unsigned(size.x), unsigned(size.y), 0, 0, 0);
        XMapWindow(host, m_parent);
        XSync(host, False);
        UIA::WindowBase::CreateData data;
        data.setParent(&m_attached);
        data.m_rect = GP::Rect(0, 0, size.x, size.y);
        data.m_uFlags |= UIA::WindowBase::CreateData::eSizeGiven | UIA::WindowBase::CreateData::eClientSize;
        if (!m_attached.attach(reinterpret_cast<void*>(m_parent)) || !m_pEditor->getRTASWindow().create(data)) {
            m_pEditor = nullptr;
            return;
        }
        m_pEditor->onEditorOpen();
        m_audio = std::thread([this] { renderInRealTime(); });
    }
    ~HostedEditor()
    {
        m_bStop.store(true);
        if (m_audio.joinable())
            m_audio.join();
        if (m_pEditor != nullptr) {
            m_pEditor->onEditorClose();
            m_pEditor->destroy();
        }
        m_process.reset();
        m_resources.deInit();
        if (m_parent != 0)
            XDestroyWindow(m_pHost, m_parent);
        XSync(m_pHost, False);
    }
    HostedEditor(const HostedEditor&) = delete;
    HostedEditor& operator=(const HostedEditor&) = delete;

    bool isOpen() const { return m_pEditor != nullptr; }
    // One host idle call: the window layer's loop, then the instance's
    // main-thread work; answers the thread's CPU seconds it took.
    double idle()
    {
        const double start = threadSeconds();
        UIA::DETAIL::MainLoopPosix::getMain().pump();
        m_pEditor->onIdle();
        return threadSeconds() - start;
    }

private:
    void renderInRealTime()
    {
        std::vector<float> silence(kBlock), left(kBlock), right(kBlock);
        float* in[2] = {silence.data(), silence.data()};
        float* out[2] = {left.data(), right.data()};
        auto next = std::chrono::steady_clock::now();
        const auto period = std::chrono::microseconds(int64_t(1e6 * kBlock / kRate));
        while (!m_bStop.load()) {
            m_process->renderAudio(in, out, int32_t(kBlock));
            next += period;
            std::this_thread::sleep_until(next);
        }
    }

    Display* m_pHost;
    HOSTLIB::MidiNode m_midi;
    HOSTLIB::HostTransport m_transport;
    XGL::ResourceManager m_resources;
    std::unique_ptr<RTAS::NativeRtasProcess> m_process;
    VANE::APP::KorvaneEditor* m_pEditor = nullptr;
    ::Window m_parent = 0;
    UIA::AttachedWindow m_attached;
    std::atomic<bool> m_bStop{false};
    std::thread m_audio;
};

void BM_EditorAtRest(benchmark::State& state)
{
    uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
    if (!server.isRunning()) {
        state.SkipWithError(server.getFailure().c_str());
        return;
    }
    Display* host = XOpenDisplay(server.getDisplayName().c_str());
    if (host == nullptr) {
        state.SkipWithError("the host's display does not open");
        return;
    }
    UIA::DETAIL::WindowSystem::request(UIA::DETAIL::WindowSystem::eX11, server.getDisplayName().c_str());
    UIA::s_theResourceMap.clear();
    UIA::s_theResourceMap.addResourcesFromContainerPath(KORVANE_SKIN_CONTAINER);
    const korvane_bench::DSPLibraryHandover handover;
    if (__qz_rtas_startup()) {
        HostedEditor editor(host);
        if (!editor.isOpen()) {
            state.SkipWithError("the editor did not open");
        } else {
            auto next = std::chrono::steady_clock::now();
            const auto rest = [&] {
                next += kIdlePeriod;
                std::this_thread::sleep_until(next);
            };
            for (int i = 0; i < kSettleSeconds * kIdleCallsPerSecond; ++i) {
                editor.idle();
                rest();
            }
            for (auto _ : state) {
                double busy = 0.0;
                for (int i = 0; i < kIdleCallsPerSecond; ++i) {
                    busy += editor.idle();
                    rest();
                }
                state.SetIterationTime(busy);
            }
        }
    } else {
        state.SkipWithError("start-up failed");
    }
    __qz_rtas_shutdown();
    UIA::s_theResourceMap.clear();
    UIA::DETAIL::WindowSystem::request(UIA::DETAIL::WindowSystem::eAutomatic);
    XCloseDisplay(host);
}
BENCHMARK(BM_EditorAtRest)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
