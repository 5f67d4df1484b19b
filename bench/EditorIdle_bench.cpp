// The editor's idle cost with nothing changing: a stereo instance with the
// built skin, its editor open in a host window of the headless window
// system, the audio rendering silence, and one second of the host's idle
// calls (30, the master timer's ticks on a manual clock) per iteration.
// The time per iteration is the share of a core the editor's thread takes
// (the audio's render is left out of it); the counters say what it drew:
// rectangles and pixels handed to the window per second
// (--benchmark_filter=EditorIdle).
#include "bench/DSPLibraryHandover.h"
#include "platform/mainloop/MainLoopPosix.h"
#include "platform/mainloop/ManualClockPosix.h"
#include "rtas/NativeRtasProcess_RTAS.h"
#include "src/Products/Korvane/KorvaneEditor_APP.h"
#include "src/Products/Korvane/KorvanePlugIn_APP.h"
#include "src/Products/Korvane/Startup_APP.h"
#include "uia/src/Headless/WindowSystemHeadless_UIA.h"
#include "uia/src/Services/AttachedWindow_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace QZ;

constexpr double kRate = 48000.0;
constexpr int kIdleCallsPerSecond = 30; // a host's idle rate
constexpr uint64_t kIdlePeriodNs = 1000000000ull / kIdleCallsPerSecond;
constexpr int32_t kBlock = int32_t(kRate) / kIdleCallsPerSecond; // the audio of one idle period
constexpr int kSettleCalls = 3 * kIdleCallsPerSecond; // the rack built, the first paints done

// An instance with its editor open; each idle() is one host idle call
// after the audio of its period.
class OpenEditor {
public:
    explicit OpenEditor(UIA::DETAIL::ManualClockPosix& clock, UIA::DETAIL::MainLoopPosix& loop)
        : m_clock(clock), m_loop(loop), m_silence(size_t(kBlock)), m_out{std::vector<float>(size_t(kBlock)),
                                                                           std::vector<float>(size_t(kBlock))}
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
        m_pHost = UIA::DETAIL::WindowSystemHeadless::getHeadless()->createForeignWindow(GP::Rect(0, 0, size.x, size.y));
        UIA::WindowBase::CreateData data;
        data.setParent(&m_attached);
        if (!m_attached.attach(m_pHost) || !m_pEditor->getRTASWindow().create(data)) {
            m_pEditor = nullptr;
            return;
        }
        m_pEditor->onEditorOpen();
    }
    ~OpenEditor()
    {
        if (m_pEditor != nullptr) {
            m_pEditor->onEditorClose();
            m_pEditor->destroy();
        }
        m_process.reset();
        m_resources.deInit();
    }
    OpenEditor(const OpenEditor&) = delete;
    OpenEditor& operator=(const OpenEditor&) = delete;

    bool isOpen() const { return m_pEditor != nullptr; }
    void render()
    {
        float* in[2] = {m_silence.data(), m_silence.data()};
        float* out[2] = {m_out[0].data(), m_out[1].data()};
        m_process->renderAudio(in, out, kBlock);
    }
    void idle()
    {
        m_clock.advance(kIdlePeriodNs);
        m_loop.pump();
        m_pEditor->onIdle();
    }
    // What the editor handed to its window so far.
    std::vector<GP::Rect>& presented()
    {
        static std::vector<GP::Rect> none;
        auto* window = UIA::DETAIL::WindowSystemHeadless::getHeadless()->findWindow(m_pEditor->getOSHandle());
        return window != nullptr ? window->presented : none;
    }

private:
    UIA::DETAIL::ManualClockPosix& m_clock;
    UIA::DETAIL::MainLoopPosix& m_loop;
    HOSTLIB::MidiNode m_midi;
    HOSTLIB::HostTransport m_transport;
    XGL::ResourceManager m_resources;
    std::unique_ptr<RTAS::NativeRtasProcess> m_process;
    VANE::APP::KorvaneEditor* m_pEditor = nullptr;
    void* m_pHost = nullptr;
    UIA::AttachedWindow m_attached;
    std::vector<float> m_silence;
    std::vector<float> m_out[2];
};

void BM_EditorIdleSecond(benchmark::State& state)
{
    UIA::DETAIL::WindowSystem::request(UIA::DETAIL::WindowSystem::eHeadless);
    UIA::DETAIL::ManualClockPosix clock;
    UIA::DETAIL::MainLoopPosix loop(&clock);
    UIA::DETAIL::MainLoopPosix::setMain(&loop);
    UIA::s_theResourceMap.clear();
    UIA::s_theResourceMap.addResourcesFromContainerPath(KORVANE_SKIN_CONTAINER);
    const korvane_bench::DSPLibraryHandover handover;
    if (__qz_rtas_startup()) {
        OpenEditor editor(clock, loop);
        if (!editor.isOpen()) {
            state.SkipWithError("the editor did not open");
        } else {
            for (int i = 0; i < kSettleCalls; ++i) {
                editor.render();
                editor.idle();
            }
            double rectangles = 0.0;
            double pixels = 0.0;
            for (auto _ : state) {
                editor.presented().clear();
                for (int i = 0; i < kIdleCallsPerSecond; ++i) {
                    state.PauseTiming();
                    editor.render();
                    state.ResumeTiming();
                    editor.idle();
                }
                for (const GP::Rect& r : editor.presented()) {
                    rectangles += 1.0;
                    pixels += double(r.getWidth()) * r.getHeight();
                }
            }
            state.counters["rects/s"] = benchmark::Counter(rectangles / double(state.iterations()));
            state.counters["pixels/s"] = benchmark::Counter(pixels / double(state.iterations()));
        }
    } else {
        state.SkipWithError("start-up failed");
    }
    __qz_rtas_shutdown();
    UIA::s_theResourceMap.clear();
    UIA::DETAIL::MainLoopPosix::setMain(nullptr);
    UIA::DETAIL::WindowSystem::request(UIA::DETAIL::WindowSystem::eAutomatic);
}
BENCHMARK(BM_EditorIdleSecond)->Unit(benchmark::kMillisecond);

} // namespace
