// Instances of both plug-in types at several rates in one host process, as
// a session that mixes mono and stereo tracks makes them: each instance,
// before its first block, holds every control's Turtle default, whatever
// the process made before it, alongside it or freed already; and the
// description the Turtle generator reads is the same while instances of the
// other type and rate live. Each case runs in a process of its own, so that
// its first instance is the process's first.
#include "platform/hostlib/HostLibLV2.h"
#include "plugin/KorvaneDescribe.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <lilv/lilv.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace InstanceFootprintControls_test {

using korvane_render::RenderHost;

namespace {

constexpr uint32_t kBlock = 256;

// One instance of a case: made (at the type and rate), or the oldest one
// alive freed.
struct Step {
    const char* uri; // null: free the oldest instance alive
    double rate;
};

constexpr Step kFreeOldest = {nullptr, 0.0};

struct ProcessCase {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const ProcessCase& c, std::ostream* os) { *os << c.name; }

// The controls of the instance that differ from their Turtle defaults
// before its first block, as "name: value (default)" lines.
std::string differencesFromDefaults(const RenderHost& host)
{
    const auto* state = static_cast<const QZ::HOSTLIB::ControlStateInterface*>(
        lilv_instance_get_extension_data(host.getInstance(), QZ::HOSTLIB::kControlStateURI));
    if (state == nullptr)
        return "no control state\n";
    std::string out;
    const auto& controls = host.getControls();
    for (size_t i = 0; i < controls.size(); ++i) {
        const float value = state->getValue(lilv_instance_get_handle(host.getInstance()), uint32_t(i));
        if (value != controls[i].defaultValue)
            out += controls[i].name + ": " + std::to_string(value) + " (" + std::to_string(controls[i].defaultValue) +
                   ")\n";
    }
    return out;
}

struct Described {
    std::vector<std::string> names;
    std::vector<float> defaults;
};

void keepControl(void* context, const KorvaneControl* control)
{
    auto* described = static_cast<Described*>(context);
    // The Turtle names a slot without a name by its number.
    const std::string name = control->name;
    described->names.push_back(name.empty() ? "Automation slot " + std::to_string(control->index + 1) : name);
    described->defaults.push_back(control->defaultValue);
}

void ignoreType(void*, const char*, int32_t, int32_t) {}

// The generator's description against the Turtle the host read; the
// differences as lines.
std::string describedAgainstTurtle(const RenderHost& host)
{
    const std::string library = std::string(KORVANE_LV2_PATH) + "/korvane.lv2/korvane.so";
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    const auto describe =
        handle != nullptr ? reinterpret_cast<KorvaneDescribeFunction>(::dlsym(handle, KORVANE_DESCRIBE_SYMBOL))
                          : nullptr;
    Described described;
    const bool ok = describe != nullptr && describe(ignoreType, keepControl, &described) != 0;
    if (handle != nullptr)
        ::dlclose(handle);
    if (!ok)
        return "no description\n";
    const auto& controls = host.getControls();
    if (described.names.size() != controls.size())
        return "described " + std::to_string(described.names.size()) + " controls of " +
               std::to_string(controls.size()) + "\n";
    std::string out;
    for (size_t i = 0; i < controls.size(); ++i)
        if (described.names[i] != controls[i].name || described.defaults[i] != controls[i].defaultValue)
            out += controls[i].name + ": described " + described.names[i] + " " +
                   std::to_string(described.defaults[i]) + "\n";
    return out;
}

// Runs the case's steps; every difference reported on stderr. Exits 0 when
// there are none.
[[noreturn]] void runCase(const ProcessCase& c)
{
    std::vector<std::unique_ptr<RenderHost>> alive;
    bool same = true;
    const auto report = [&same](const std::string& what, const std::string& differences) {
        if (differences.empty())
            return;
        same = false;
        std::fprintf(stderr, "%s:\n%s", what.c_str(), differences.c_str());
    };
    for (size_t s = 0; s < c.steps.size(); ++s) {
        const Step& step = c.steps[s];
        if (step.uri == nullptr) {
            if (!alive.empty())
                alive.erase(alive.begin());
            continue;
        }
        auto host = std::make_unique<RenderHost>();
        std::string error;
        if (!host->load(step.uri, step.rate, kBlock, error)) {
            std::fprintf(stderr, "step %zu: %s\n", s + 1, error.c_str());
            std::exit(2);
        }
        const std::string what = "step " + std::to_string(s + 1) + " (" + step.uri + " at " +
                                 std::to_string(int(step.rate)) + " Hz)";
        report(what, differencesFromDefaults(*host));
        alive.push_back(std::move(host));
    }
    if (!alive.empty())
        report("the description with the last instances alive", describedAgainstTurtle(*alive.back()));
    std::exit(same ? 0 : 1);
}

class InstanceFootprintControlsDeathTest : public ::testing::TestWithParam<ProcessCase> {};

} // namespace

TEST_P(InstanceFootprintControlsDeathTest, EveryInstanceHoldsItsTurtleDefaultsWhateverTheProcessMadeBefore)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runCase(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Processes, InstanceFootprintControlsDeathTest,
    ::testing::Values(
        ProcessCase{"StereoThenMonoAlongside",
                    {{RenderHost::kStereoURI, 48000.0}, {RenderHost::kMonoURI, 48000.0}}},
        ProcessCase{"MonoFirstAtAnotherRateThenStereo",
                    {{RenderHost::kMonoURI, 44100.0},
                     {RenderHost::kStereoURI, 96000.0},
                     {RenderHost::kStereoURI, 48000.0}}},
        ProcessCase{"ASecondStereoAfterTheFirstIsGone",
                    {{RenderHost::kStereoURI, 48000.0}, kFreeOldest, {RenderHost::kStereoURI, 48000.0}}},
        ProcessCase{"TypesAndRatesInTurnWithTheOldestFreed",
                    {{RenderHost::kMonoURI, 96000.0},
                     {RenderHost::kStereoURI, 44100.0},
                     kFreeOldest,
                     {RenderHost::kMonoURI, 96000.0},
                     kFreeOldest,
                     {RenderHost::kStereoURI, 44100.0},
                     {RenderHost::kMonoURI, 48000.0}}}),
    [](const ::testing::TestParamInfo<ProcessCase>& info) { return std::string(info.param.name); });

} // namespace InstanceFootprintControls_test
