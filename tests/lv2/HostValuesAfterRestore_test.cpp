// The host owns its control ports. A value it sets right after a restore or
// a preset load (jalv -l STATE -c NAME=V, lv2file -P PRESET -p NAME:V, an
// automation lane that plays while a preset is picked) is heard, so what the
// host shows and what sounds agree. A restore that brings the state's own
// port values with it sounds as the state did, even where a port was older
// than the settings the state holds (the plug-in's own program change).
#include "platform/hostlib/HostLibLV2.h"
#include "tools/lv2-ttl/FactoryPresets.h"
#include "tools/lv2-ttl/ProgramChange.h"
#include "tools/render/RenderHost.h"
#include "LV2TestKit.h"
#include "ToolStateKit.h"

#include <gtest/gtest.h>

#include <lilv/lilv.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace HostValuesAfterRestore_test {

using korvane_render::RenderHost;

namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kCrunch = 1; // the factory bank's program 1

std::unique_ptr<RenderHost> started()
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    auto host = std::make_unique<RenderHost>();
    std::string error;
    EXPECT_TRUE(host->load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
    host->setFreeWheeling(true);
    return host;
}

// The normalised value of the parameter control index acts on.
float valueOf(const RenderHost& host, size_t control)
{
    const auto* controls = static_cast<const QZ::HOSTLIB::ControlStateInterface*>(
        lilv_instance_get_extension_data(host.getInstance(), QZ::HOSTLIB::kControlStateURI));
    return controls->getValue(lilv_instance_get_handle(host.getInstance()), uint32_t(control));
}

size_t controlNamed(const RenderHost& host, const std::string& name)
{
    std::string error;
    const int found = host.findControl(name, error);
    EXPECT_GE(found, 0) << error;
    return size_t(std::max(found, 0));
}

// The RMS of the left output over a 220 Hz tone of 0.1 s.
double toneLevel(RenderHost& host)
{
    constexpr uint32_t kFrames = 4800;
    std::vector<float> in(kFrames), l(kFrames), r(kFrames);
    for (uint32_t i = 0; i < kFrames; ++i)
        in[i] = float(0.25 * std::sin(2 * M_PI * 220.0 * i / kRate));
    const float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {l.data(), r.data()};
    host.run(inputs, outputs, kFrames);
    double sum = 0.0;
    for (float v : l)
        sum += double(v) * v;
    return std::sqrt(sum / kFrames);
}

// A factory preset's state as Turtle text, as a host reads it from the
// bundle's presets.
std::string factoryPresetText(uint32_t program)
{
    LilvWorld* world = lilv_world_new();
    korvane_render::loadAllBundles(world);
    korvane_render::UridMap urids;
    const std::string uri = korvane_ttl::presetURI(program);
    LilvNode* node = lilv_new_uri(world, uri.c_str());
    lilv_world_load_resource(world, node);
    LilvState* state = lilv_state_new_from_world(world, urids.mapFeature(), node);
    lilv_node_free(node);
    std::string turtle;
    if (state != nullptr) {
        char* text =
            lilv_state_to_string(world, urids.mapFeature(), urids.unmapFeature(), state, uri.c_str(), nullptr);
        turtle = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                 "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                 "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n";
        turtle += text;
        lilv_free(text);
        lilv_state_free(state);
    }
    lilv_world_free(world);
    return turtle;
}

// A state a host saved: the plug-in after a preset's program change.
std::string savedCrunchState()
{
    auto host = started();
    std::string error, text;
    EXPECT_TRUE(korvane_ttl::carryOutProgramChange(*host, kCrunch, kRate, error)) << error;
    EXPECT_TRUE(host->saveState(text, error)) << error;
    return text;
}

} // namespace

// Master Volume set to 0.3 by the host right after the restore of a saved
// state and after the load of a factory preset: the parameter takes it, and
// the output is as loud as an instance that got 0.3 a block later.
TEST(HostValuesAfterRestore, AValueTheHostSetsAfterARestoreOrAPresetLoadIsHeard)
{
    struct Case {
        const char* what;
        std::string state;
    };
    const Case cases[] = {{"a saved state", savedCrunchState()}, {"a factory preset", factoryPresetText(kCrunch)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.state.empty());
        std::string error;
        auto reference = started();
        const size_t volume = controlNamed(*reference, "Audio Out Master Volume");
        ASSERT_TRUE(reference->restoreState(c.state, error)) << error;
        korvane_ttl::runSilence(*reference, 256);
        reference->setControlByIndex(volume, 0.3f);
        korvane_ttl::runSilence(*reference, korvane_ttl::settlingFrames(kRate));
        ASSERT_NEAR(valueOf(*reference, volume), 0.3f, 1e-6f);

        auto host = started();
        ASSERT_TRUE(host->restoreState(c.state, error)) << error;
        host->setControlByIndex(volume, 0.3f);
        korvane_ttl::runSilence(*host, 256 + korvane_ttl::settlingFrames(kRate));
        EXPECT_NEAR(valueOf(*host, volume), 0.3f, 1e-6f);
        const double expected = toneLevel(*reference);
        ASSERT_GT(expected, 1e-4);
        EXPECT_NEAR(20.0 * std::log10(toneLevel(*host) / expected), 0.0, 0.1);
    }
}

// The plug-in changed its parameters itself (a program change) while the
// host's ports kept their values: a state saved then holds ports older than
// its settings. Restored with those ports, it sounds as the state did; so
// does a state saved before the plug-in kept its record of the ports.
TEST(HostValuesAfterRestore, AStatesOlderPortValuesRestoredWithItDoNotOverrideItsSettings)
{
    auto saved = started();
    std::string error, text;
    ASSERT_TRUE(korvane_ttl::carryOutProgramChange(*saved, kCrunch, kRate, error)) << error;
    ASSERT_TRUE(saved->saveState(text, error)) << error;
    std::vector<uint8_t> stored;
    ASSERT_TRUE(korvane_ttl::stateChunk(*saved, stored));
    size_t older = 0;
    for (size_t c = 0; c < saved->getControls().size(); ++c)
        older += saved->getControls()[c].value != valueOf(*saved, c) ? 1 : 0;
    ASSERT_GT(older, 0u) << "ports older than the rack";

    auto restored = started();
    ASSERT_TRUE(restored->restoreState(text, error)) << error;
    korvane_ttl::runSilence(*restored, 256);
    // Without the ports' record after the settings record, the state's port
    // values are older still: the host keeps what it had.
    auto beforeRecord = started();
    const uint32_t size = uint32_t(stored[0]) | uint32_t(stored[1]) << 8 | uint32_t(stored[2]) << 16 |
                          uint32_t(stored[3]) << 24;
    ASSERT_LT(size, stored.size());
    ASSERT_EQ(lv2_test::restoreRecord(*beforeRecord, std::vector<uint8_t>(stored.begin(), stored.begin() + size)),
              LV2_STATE_SUCCESS);
    korvane_ttl::runSilence(*beforeRecord, 256);
    for (size_t c = 0; c < saved->getControls().size(); ++c) {
        EXPECT_EQ(valueOf(*restored, c), valueOf(*saved, c)) << saved->getControls()[c].name;
        EXPECT_EQ(valueOf(*beforeRecord, c), valueOf(*saved, c)) << saved->getControls()[c].name;
    }
}

} // namespace HostValuesAfterRestore_test
