// uia-loop-demo: runs the window layer's main loop on the real clock.
// Each master tick prints its number and the time since the previous tick
// (40 ms by default); three worker threads post numbered events to a
// target on the main thread, which prints them as they arrive and checks
// that each worker's posts arrive in the order they were posted.
//
//   uia-loop-demo [--ticks N] [--posts N] [--period MS]
//
// Ctrl-C ends it early. The exit status is 0 when every post arrived in
// order, 1 otherwise, 2 for bad arguments.
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Events/AsyncEventTarget_UIA.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/AppModule_UIA.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace QZ::UIA;
using Clock = std::chrono::steady_clock;

constexpr int kWorkers = 3;
constexpr uint32_t kFirstPostEvent = 200000; // outside the layer's numbers

struct tDemoOptions {
    int ticks = 25;
    int posts = 4;
    int period = Application::kDefaultMasterPeriod;
};

// Prints each master tick and quits the application after the last one.
class Ticker : public EventTarget {
public:
    explicit Ticker(int ticks) : m_ticksLeft(ticks) {}

    bool onEvent(uint32_t event, EventData* data) override
    {
        if (event != eEvtTimer)
            return EventTarget::onEvent(event, data);
        const Clock::time_point now = Clock::now();
        if (m_count == 0)
            std::printf("tick %3d\n", m_count);
        else
            std::printf("tick %3d  %6.2f ms\n", m_count,
                        std::chrono::duration<double, std::milli>(now - m_last).count());
        std::fflush(stdout);
        m_last = now;
        ++m_count;
        if (--m_ticksLeft <= 0)
            Application::getApplication()->quit();
        return true;
    }

private:
    int m_ticksLeft;
    int m_count = 0;
    Clock::time_point m_last;
};

// Receives the workers' posts on the main thread.
class PostReceiver : public AsyncEventTarget<EventTarget> {
public:
    ~PostReceiver() override { releaseAsyncHandle(); }

    bool onEvent(uint32_t event, EventData* data) override
    {
        if (event < kFirstPostEvent)
            return EventTarget::onEvent(event, data);
        const uint32_t worker = (event - kFirstPostEvent) / 1000;
        const uint32_t number = (event - kFirstPostEvent) % 1000;
        if (worker >= kWorkers)
            return false;
        m_inOrder &= number == m_next[worker];
        m_next[worker] = number + 1;
        std::printf("          worker %u post %u\n", worker, number);
        std::fflush(stdout);
        return true;
    }

    bool inOrder() const { return m_inOrder; }

private:
    uint32_t m_next[kWorkers] = {};
    bool m_inOrder = true;
};

class DemoModule : public AppModule {
public:
    bool init() override
    {
        AsyncEventTargetImpl::init();
        return attachApplication(new Application);
    }
    void deInit(bool) override
    {
        destroyApplication();
        AsyncEventTargetImpl::deInit();
    }
};

bool parseDemoOptions(int argc, char** argv, tDemoOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        int* target = nullptr;
        if (std::strcmp(argv[i], "--ticks") == 0)
            target = &options.ticks;
        else if (std::strcmp(argv[i], "--posts") == 0)
            target = &options.posts;
        else if (std::strcmp(argv[i], "--period") == 0)
            target = &options.period;
        if (!target || i + 1 >= argc)
            return false;
        char* end = nullptr;
        const long value = std::strtol(argv[++i], &end, 10);
        if (*end != '\0' || value < 1 || value > 100000)
            return false;
        *target = int(value);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    tDemoOptions options;
    if (!parseDemoOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: uia-loop-demo [--ticks N] [--posts N] [--period MS]\n");
        return 2;
    }

    DemoModule module;
    if (!module.create())
        return 1;
    Application* app = module.getApplication();
    app->setMasterTimerTimeout(options.period);

    Ticker ticker(options.ticks);
    HEventTimer timer = ticker.setEventTimer(0, 0);
    bool inOrder;
    {
        PostReceiver receiver;
        // Workers post at their own pace, between and during ticks.
        std::vector<std::thread> workers;
        for (uint32_t w = 0; w < kWorkers; ++w) {
            workers.emplace_back([&receiver, w, &options] {
                for (int n = 0; n < options.posts; ++n) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(15 + 10 * w));
                    receiver.postEvent(kFirstPostEvent + w * 1000 + uint32_t(n));
                }
            });
        }
        app->run();
        for (std::thread& worker : workers)
            worker.join();
        inOrder = receiver.inOrder();
    }
    ticker.killEventTimer(timer);
    module.destroy();
    std::printf("%s\n", inOrder ? "every worker's posts arrived in order" : "posts arrived out of order");
    return inOrder ? 0 : 1;
}
