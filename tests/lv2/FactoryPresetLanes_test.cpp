// A host's automation lane over a factory preset, through lilv as a host
// loads the preset (its port values into the host's ports, its state into
// the instance): a lane that holds a control at any value, its default too,
// sets that value after the load, and the control's parameter takes it.
#include "SessionHostKit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace FactoryPresetLanes_test {

namespace fs = std::filesystem;
using lv2_test::SessionHost;

namespace {

constexpr double kRate = 48000.0;

// Each factory preset's URI and its port values by symbol.
std::map<std::string, std::map<std::string, float>> factoryPresets()
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    korvane_render::UridMap urids;
    LilvNode* uri = lilv_new_uri(world, korvane_render::RenderHost::kStereoURI);
    LilvNode* presetClass = lilv_new_uri(world, LV2_PRESETS__Preset);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    std::map<std::string, std::map<std::string, float>> presets;
    LilvNodes* related = plugin != nullptr ? lilv_plugin_get_related(plugin, presetClass) : nullptr;
    LILV_FOREACH (nodes, i, related) {
        const LilvNode* preset = lilv_nodes_get(related, i);
        lilv_world_load_resource(world, preset);
        LilvState* state = lilv_state_new_from_world(world, urids.mapFeature(), preset);
        if (state == nullptr)
            continue;
        auto& values = presets[lilv_node_as_uri(preset)];
        lilv_state_emit_port_values(
            state,
            [](const char* symbol, void* to, const void* value, uint32_t size, uint32_t) {
                if (size == sizeof(float))
                    (*static_cast<std::map<std::string, float>*>(to))[symbol] = *static_cast<const float*>(value);
            },
            &values);
        lilv_state_free(state);
    }
    lilv_nodes_free(related);
    lilv_node_free(presetClass);
    lilv_node_free(uri);
    lilv_world_free(world);
    return presets;
}

} // namespace

// Each factory preset, loaded, with a lane holding a continuous control the
// preset sets (one acting on the preset's rack) at the control's default: the parameter
// takes the lane's value at the first block. (The presets used to carry the
// ports a fresh instance showed, its defaults, as the values the host's
// ports held, so a port at its default was taken for a port the preset had
// already applied.)
TEST(FactoryPresetLanes, ALaneAtAControlsDefaultActsOverEveryFactoryPreset)
{
    const fs::path root = korvane_test::freshFolder("factory-preset-lanes");
    const auto presets = factoryPresets();
    ASSERT_FALSE(presets.empty());
    SessionHost host(kRate, root / "scratch");
    ASSERT_TRUE(host.isRunning());
    for (const auto& [uri, values] : presets) {
        ASSERT_TRUE(host.restorePreset(uri)) << uri;
        std::string lane;
        // A continuous control: the Vezavadez Amp's voicing switches are
        // radio buttons, which a lane switching the preset's mode off leaves on.
        for (const auto& [symbol, value] : values)
            if (std::fabs(value - host.defaultOf(symbol)) > 0.01f && value != 0.0f && value != 1.0f &&
                host.isConnected(symbol)) {
                lane = symbol;
                break;
            }
        ASSERT_FALSE(lane.empty()) << uri << " sets no control of its rack away from its default";
        EXPECT_FLOAT_EQ(host.valueOf(lane), values.at(lane)) << uri << ": the host shows the preset's value";
        host.setControl(lane, host.defaultOf(lane));
        host.run(std::vector<float>(SessionHost::kBlock));
        EXPECT_NEAR(host.parameterOf(lane), host.defaultOf(lane), 1e-6) << uri << " " << lane;
    }
}

} // namespace FactoryPresetLanes_test
