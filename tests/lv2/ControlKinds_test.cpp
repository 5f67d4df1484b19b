// What a host shows of the controls, read through lilv: every scale point
// names the state it stands for (a text of its own, none empty, none twice on
// one control); switches of two states are toggles, labelled on both
// states; buttons that act once per press (the loop machine's, a tape
// deck's Stop) are triggers, which a host sets back after the block.
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/port-props/port-props.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ControlKinds_test {

using korvane_render::RenderHost;

namespace {

struct Control {
    std::string symbol;
    bool toggled = false;
    bool trigger = false;
    std::map<float, std::string> points; // value to label
    std::vector<std::string> labels;     // in the order lilv gives them
};

// Every control input of the plug-in by name (the first of a shared name).
std::map<std::string, Control> controlsOf(LilvWorld* world, const char* pluginURI)
{
    std::map<std::string, Control> found;
    LilvNode* uri = lilv_new_uri(world, pluginURI);
    LilvNode* toggled = lilv_new_uri(world, LV2_CORE__toggled);
    LilvNode* trigger = lilv_new_uri(world, LV2_PORT_PROPS__trigger);
    LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    EXPECT_NE(plugin, nullptr) << pluginURI;
    for (uint32_t p = 0; plugin != nullptr && p < lilv_plugin_get_num_ports(plugin); ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        if (!lilv_port_is_a(plugin, port, control) || !lilv_port_is_a(plugin, port, input))
            continue;
        LilvNode* name = lilv_port_get_name(plugin, port);
        const std::string key = lilv_node_as_string(name);
        lilv_node_free(name);
        if (found.count(key) != 0)
            continue;
        Control& c = found[key];
        c.symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
        c.toggled = lilv_port_has_property(plugin, port, toggled);
        c.trigger = lilv_port_has_property(plugin, port, trigger);
        LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
        LILV_FOREACH (scale_points, i, points) {
            const LilvScalePoint* point = lilv_scale_points_get(points, i);
            const std::string label = lilv_node_as_string(lilv_scale_point_get_label(point));
            c.points[lilv_node_as_float(lilv_scale_point_get_value(point))] = label;
            c.labels.push_back(label);
        }
        lilv_scale_points_free(points);
    }
    for (LilvNode* node : {uri, toggled, trigger, control, input})
        lilv_node_free(node);
    return found;
}

} // namespace

TEST(ControlKinds, EveryScalePointNamesItsStateAndTwoStateControlsAreTogglesOrTriggers)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    for (const char* uri : {RenderHost::kStereoURI, RenderHost::kMonoURI}) {
        const std::map<std::string, Control> controls = controlsOf(world, uri);
        ASSERT_GT(controls.size(), 500u) << uri;
        for (const auto& [name, c] : controls) {
            const std::set<std::string> distinct(c.labels.begin(), c.labels.end());
            EXPECT_EQ(distinct.size(), c.labels.size()) << name << ": two points share a label";
            EXPECT_EQ(distinct.count(""), 0u) << name << ": a point without a label";
            // The host's own switches (freewheel, enabled) aside.
            if (c.toggled && !c.trigger && c.symbol.rfind("slot", 0) == 0) {
                EXPECT_EQ(c.points.size(), 2u) << name << ": a switch's two states are labelled";
            }
            if (c.trigger) {
                EXPECT_TRUE(c.points.empty()) << name << ": a button has no states to pick";
            }
        }
        struct Kind {
            const char* control;
            bool trigger; // else a switch that keeps its state
        };
        for (const Kind& k : {Kind{"Loop Machine Rec/Play/Dub", true}, Kind{"Loop Machine Stop/New", true},
                              Kind{"Loop Machine Undo", true}, Kind{"Loop Machine Redo", true},
                              Kind{"TapeDeck 1 Stop", true}, Kind{"TapeDeck 2 Stop", true},
                              Kind{"TapeDeck 1 Play", false}, Kind{"TapeDeck 1 Record", false},
                              Kind{"TapeDeck 2 Play", false}, Kind{"TapeDeck 2 Record", false},
                              Kind{"Loop Machine Loop Select", false}, Kind{"Phaser On/Off", false}}) {
            const auto found = controls.find(k.control);
            ASSERT_NE(found, controls.end()) << k.control;
            const Control& c = found->second;
            EXPECT_TRUE(c.toggled) << k.control;
            EXPECT_EQ(c.trigger, k.trigger) << k.control;
        }
        // The states as the parameters' own texts name them, else off and on.
        EXPECT_EQ(controls.at("Loop Machine Loop Select").points,
                  (std::map<float, std::string>{{0.0f, "Loop A"}, {1.0f, "Loop B"}}));
        EXPECT_EQ(controls.at("TapeDeck 1 Play").points,
                  (std::map<float, std::string>{{0.0f, "off"}, {1.0f, "on"}}));
    }
    lilv_world_free(world);
}

} // namespace ControlKinds_test
