// What the plug-in costs a host that loads it and makes instances, through
// lilv, in fresh processes: the time to read the bundle's data (the world and
// the stereo plug-in's description), the process's first instance (time, heap
// and resident memory it adds, without an editor), each further instance, and
// the threads a process with eight instances runs (made, and the most while
// they run). The figures are medians
// over five processes (BM_InstanceStart); each process is this program run
// again with only BM_InstanceStartProcess, which hands its figures back
// through a pipe. LV2_PATH, when set, names the bundle to measure.
#include "tests/lv2/InstanceFootprint.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kProcesses = 5;
constexpr int kInstances = 8;
constexpr const char* kFigureFd = "KORVANE_INSTANCE_FIGURES_FD";

// One process's figures as a host sees them.
struct tProcessFigures {
    double dataMs = 0.0;
    double firstMs = 0.0;
    double firstHeapMB = 0.0;
    double firstResidentMB = 0.0;
    double furtherMs = 0.0; // the median of the further instances
    double furtherHeapMB = 0.0;
    double furtherResidentMB = 0.0;
    double threads = 0.0; // the plug-in's own, with every instance alive
    double threadsRunning = 0.0; // the most while every instance is active and runs
    bool ok = false;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

tProcessFigures summarise(const instance_footprint::tFigures& figures)
{
    tProcessFigures out;
    out.ok = figures.ok && figures.instances.size() == size_t(kInstances);
    if (!out.ok)
        return out;
    out.dataMs = figures.dataMs;
    out.firstMs = figures.instances[0].ms;
    out.firstHeapMB = figures.instances[0].heapMB;
    out.firstResidentMB = figures.instances[0].residentMB;
    std::vector<double> ms, heap, resident;
    for (size_t i = 1; i < figures.instances.size(); ++i) {
        ms.push_back(figures.instances[i].ms);
        heap.push_back(figures.instances[i].heapMB);
        resident.push_back(figures.instances[i].residentMB);
    }
    out.furtherMs = median(ms);
    out.furtherHeapMB = median(heap);
    out.furtherResidentMB = median(resident);
    out.threads = double(figures.threadsAfter - figures.threadsBefore);
    out.threadsRunning = double(figures.threadsRunning - figures.threadsBefore);
    return out;
}

// This program again, with only the process benchmark, its figures written to
// the pipe.
bool runProcess(tProcessFigures& figures)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    const std::string fdVariable = std::string(kFigureFd) + "=" + std::to_string(pipeFds[1]);
    // The built bundle, unless LV2_PATH names another (a build to compare).
    std::vector<std::string> environment = {fdVariable};
    if (std::getenv("LV2_PATH") == nullptr)
        environment.push_back(std::string("LV2_PATH=") + KORVANE_LV2_PATH);
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, kFigureFd, std::strlen(kFigureFd)) != 0)
            environment.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--benchmark_filter=^BM_InstanceStartProcess/";
    char* argv[] = {program.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const bool spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    bool read = false;
    if (spawned) {
        read = ::read(pipeFds[0], &figures, sizeof figures) == ssize_t(sizeof figures);
        int status = 0;
        ::waitpid(child, &status, 0);
        read = read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ::close(pipeFds[0]);
    return read && figures.ok;
}

void BM_InstanceStart(benchmark::State& state)
{
    std::vector<tProcessFigures> runs;
    for (auto _ : state) {
        runs.clear();
        for (int p = 0; p < kProcesses; ++p) {
            tProcessFigures figures;
            if (!runProcess(figures)) {
                state.SkipWithError("a process could not load the plug-in or make its instances");
                return;
            }
            runs.push_back(figures);
        }
    }
    auto counter = [&](const char* name, double tProcessFigures::*field) {
        std::vector<double> values;
        for (const tProcessFigures& f : runs)
            values.push_back(f.*field);
        state.counters[name] = median(values);
    };
    counter("data_ms", &tProcessFigures::dataMs);
    counter("first_ms", &tProcessFigures::firstMs);
    counter("first_heap_MB", &tProcessFigures::firstHeapMB);
    counter("first_rss_MB", &tProcessFigures::firstResidentMB);
    counter("further_ms", &tProcessFigures::furtherMs);
    counter("further_heap_MB", &tProcessFigures::furtherHeapMB);
    counter("further_rss_MB", &tProcessFigures::furtherResidentMB);
    counter("threads_8", &tProcessFigures::threads);
    counter("threads_8_running", &tProcessFigures::threadsRunning);
}
BENCHMARK(BM_InstanceStart)->Iterations(1)->Unit(benchmark::kMillisecond);

// One process of BM_InstanceStart; run on its own it only says so.
void BM_InstanceStartProcess(benchmark::State& state)
{
    const char* fd = std::getenv(kFigureFd);
    for (auto _ : state) {
        if (fd == nullptr) {
            state.SkipWithError("a process of BM_InstanceStart");
            return;
        }
        const tProcessFigures figures = summarise(instance_footprint::measure(kInstances));
        const int out = std::atoi(fd);
        if (::write(out, &figures, sizeof figures) != ssize_t(sizeof figures))
            state.SkipWithError("the figures could not be handed back");
        ::close(out);
    }
}
BENCHMARK(BM_InstanceStartProcess)->Iterations(1);

} // namespace
