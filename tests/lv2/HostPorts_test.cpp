// What a host reads of the ports and does with them, through lilv: every
// control's Turtle default is what a fresh instance holds; the enabled
// switch bypasses the whole rack with a short crossfade, the mono input on
// both outputs; toggles, choice lists and groups are declared; the Turtle
// validates; a value the host sets over a restored state is applied.
#include "platform/hostlib/HostLibLV2.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/port-props/port-props.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace HostPorts_test {

using korvane_render::RenderHost;

namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 256;

std::unique_ptr<RenderHost> started(const char* uri)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    auto host = std::make_unique<RenderHost>();
    std::string error;
    EXPECT_TRUE(host->load(uri, kRate, kBlock, error)) << error;
    return host;
}

const QZ::HOSTLIB::ControlStateInterface& controlState(const RenderHost& host)
{
    const void* data = lilv_instance_get_extension_data(host.getInstance(), QZ::HOSTLIB::kControlStateURI);
    EXPECT_NE(data, nullptr);
    return *static_cast<const QZ::HOSTLIB::ControlStateInterface*>(data);
}

float valueOf(const RenderHost& host, size_t control)
{
    return controlState(host).getValue(lilv_instance_get_handle(host.getInstance()), uint32_t(control));
}

size_t controlNamed(const RenderHost& host, const std::string& name)
{
    std::string error;
    const int found = host.findControl(name, error);
    EXPECT_GE(found, 0) << error;
    return size_t(std::max(found, 0));
}

// One block of a rising tone through the host; outputs L and R.
struct Block {
    std::vector<float> in, l, r;
};

Block runBlock(RenderHost& host, uint32_t& t)
{
    Block b{std::vector<float>(kBlock), std::vector<float>(kBlock), std::vector<float>(kBlock)};
    for (uint32_t i = 0; i < kBlock; ++i, ++t)
        b.in[i] = float(0.5 * std::sin(2 * M_PI * 220.0 * t / kRate));
    const float* in[2] = {b.in.data(), b.in.data()};
    float* out[2] = {b.l.data(), b.r.data()};
    host.run(in, out, kBlock);
    return b;
}

} // namespace

TEST(HostPorts, AFreshInstanceHoldsEveryControlsTurtleDefault)
{
    for (const char* uri : {RenderHost::kStereoURI, RenderHost::kMonoURI}) {
        auto host = started(uri);
        uint32_t t = 0;
        runBlock(*host, t);
        const auto& controls = host->getControls();
        for (size_t i = 0; i < controls.size(); ++i)
            EXPECT_EQ(valueOf(*host, i), controls[i].defaultValue) << uri << " " << controls[i].name;
        // Where the default rack holds other values than its parameters'
        // defaults, the Turtle says the rack's.
        EXPECT_GT(controls[controlNamed(*host, "Audio Out Master Volume")].defaultValue, 0.8f);
        EXPECT_EQ(controls[controlNamed(*host, "Audio In Gate")].defaultValue, 1.0f);
    }
}

TEST(HostPorts, TheEnabledSwitchBypassesTheRackWithACrossfadeTheMonoInputOnBothOutputs)
{
    // Two instances hear the same input; the rack turned down to tell its
    // output from the dry input. One stays enabled, the other is switched
    // off after a second and on again.
    auto kept = started(RenderHost::kMonoURI);
    auto switched = started(RenderHost::kMonoURI);
    const size_t volume = controlNamed(*kept, "Audio Out Master Volume");
    ASSERT_TRUE(switched->hasEnabled());
    kept->setControlByIndex(volume, 0.5f);
    switched->setControlByIndex(volume, 0.5f);
    uint32_t tKept = 0, tSwitched = 0;
    for (int i = 0; i < int(kRate / kBlock); ++i) {
        runBlock(*kept, tKept);
        runBlock(*switched, tSwitched);
    }
    switched->setEnabled(false);
    // The fade: each frame lies between the rack's output and the input,
    // the rack's share falling frame by frame, over 10 ms (480 frames).
    std::vector<double> shares;
    for (int i = 0; i < 3; ++i) {
        const Block wet = runBlock(*kept, tKept);
        const Block got = runBlock(*switched, tSwitched);
        for (uint32_t f = 0; f < kBlock; ++f) {
            ASSERT_EQ(got.l[f], got.r[f]) << f;
            const double span = double(wet.l[f]) - got.in[f];
            if (std::fabs(span) > 1e-3)
                shares.push_back((double(got.l[f]) - got.in[f]) / span);
        }
    }
    ASSERT_GT(shares.size(), 400u);
    EXPECT_NEAR(shares.front(), 1.0, 0.01);
    EXPECT_NEAR(shares.back(), 0.0, 1e-6);
    size_t fadeEnd = 0;
    for (size_t i = 1; i < shares.size(); ++i) {
        EXPECT_LE(shares[i], shares[i - 1] + 1e-4) << i;
        if (shares[i] > 1e-6)
            fadeEnd = i;
    }
    EXPECT_GT(fadeEnd, 300u);
    EXPECT_LT(fadeEnd, 600u);
    // Bypassed: the input itself on both outputs.
    const Block dry = runBlock(*switched, tSwitched);
    EXPECT_EQ(dry.l, dry.in);
    EXPECT_EQ(dry.r, dry.in);
    // On again: the rack's output returns within the fade.
    switched->setEnabled(true);
    runBlock(*switched, tSwitched);
    runBlock(*switched, tSwitched);
    const Block back = runBlock(*switched, tSwitched);
    double in = 0.0, out = 0.0;
    for (uint32_t f = 0; f < kBlock; ++f) {
        in += double(back.in[f]) * back.in[f];
        out += double(back.l[f]) * back.l[f];
    }
    EXPECT_LT(out, in * 0.5); // the turned-down rack, not the dry input
}

TEST(HostPorts, TogglesChoicesAndGroupsAreDeclared)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, RenderHost::kStereoURI);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    ASSERT_NE(plugin, nullptr);
    LilvNode* toggled = lilv_new_uri(world, LV2_CORE__toggled);
    LilvNode* enumeration = lilv_new_uri(world, LV2_CORE__enumeration);
    LilvNode* notAutomatic = lilv_new_uri(world, LV2_PORT_PROPS__notAutomatic);
    LilvNode* group = lilv_new_uri(world, LV2_PORT_GROUPS__group);
    LilvNode* name = lilv_new_uri(world, LV2_CORE__name);
    auto port = [&](const char* portName) -> const LilvPort* {
        const uint32_t ports = lilv_plugin_get_num_ports(plugin);
        for (uint32_t i = 0; i < ports; ++i) {
            const LilvPort* p = lilv_plugin_get_port_by_index(plugin, i);
            LilvNode* n = lilv_port_get_name(plugin, p);
            const bool match = n != nullptr && std::string(lilv_node_as_string(n)) == portName;
            lilv_node_free(n);
            if (match)
                return p;
        }
        ADD_FAILURE() << "no port " << portName;
        return nullptr;
    };
    auto groupName = [&](const LilvPort* p) {
        LilvNode* g = lilv_port_get(plugin, p, group);
        LilvNode* n = g != nullptr ? lilv_world_get(world, g, name, nullptr) : nullptr;
        const std::string text = n != nullptr ? lilv_node_as_string(n) : "";
        lilv_node_free(n);
        lilv_node_free(g);
        return text;
    };
    // On/off switches.
    for (const char* toggle : {"Audio In Gate"}) {
        const LilvPort* p = port(toggle);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(lilv_port_has_property(plugin, p, toggled)) << toggle;
        EXPECT_EQ(groupName(p), "Audio In") << toggle;
    }
    // A continuous level is no toggle and no choice, in its component's group.
    const LilvPort* master = port("Audio Out Master Volume");
    ASSERT_NE(master, nullptr);
    EXPECT_FALSE(lilv_port_has_property(plugin, master, toggled));
    EXPECT_FALSE(lilv_port_has_property(plugin, master, enumeration));
    EXPECT_EQ(groupName(master), "Audio Out");
    // A choice: one labelled point per step, the parameter's own texts, the
    // values those saved sessions hold.
    auto labels = [&](const char* portName) {
        std::vector<std::pair<std::string, float>> found;
        const LilvPort* p = port(portName);
        LilvScalePoints* points = p != nullptr ? lilv_port_get_scale_points(plugin, p) : nullptr;
        LILV_FOREACH (scale_points, k, points) {
            const LilvScalePoint* point = lilv_scale_points_get(points, k);
            found.emplace_back(lilv_node_as_string(lilv_scale_point_get_label(point)),
                               lilv_node_as_float(lilv_scale_point_get_value(point)));
        }
        lilv_scale_points_free(points);
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        return found;
    };
    const LilvPort* mic = port("Cabinet&Mic Mic");
    ASSERT_NE(mic, nullptr);
    EXPECT_TRUE(lilv_port_has_property(plugin, mic, enumeration));
    const std::vector<std::pair<std::string, float>> mics = {
        {"DYNAMIC 57", 0.0f}, {"DYNAMIC 421", 0.25f}, {"DYNAMIC 609", 0.5f}, {"CONDENSER 87", 0.75f},
        {"TUBE CONDENS.", 1.0f}};
    EXPECT_EQ(labels("Cabinet&Mic Mic"), mics);
    EXPECT_EQ(groupName(mic), "Cabinet&Mic");
    const std::vector<std::pair<std::string, float>> offOn = {{"off", 0.0f}, {"on", 1.0f}};
    EXPECT_EQ(labels("Audio In Gate"), offOn);
    // Steps that are not all of a parameter's values (its text changes
    // between them) are marks, not a list that would hide the others.
    const LilvPort* notches = port("Phaser Notches");
    ASSERT_NE(notches, nullptr);
    EXPECT_FALSE(lilv_port_has_property(plugin, notches, enumeration));
    EXPECT_FALSE(labels("Phaser Notches").empty());
    // The host's own ports are not automatable.
    for (const char* own : {"Freewheel", "Enabled"}) {
        const LilvPort* p = port(own);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(lilv_port_has_property(plugin, p, notAutomatic)) << own;
    }
    for (LilvNode* n : {uri, toggled, enumeration, notAutomatic, group, name})
        lilv_node_free(n);
    lilv_world_free(world);
}

TEST(HostPorts, TheBundlesTurtleWithItsPresetsValidatesAgainstTheLV2Schemas)
{
    const std::string command = std::string("cd '") + KORVANE_LV2_PATH +
                                "/korvane.lv2' && lv2_validate *.ttl 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string report;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        report.append(buffer, n);
    const int status = ::pclose(pipe);
    EXPECT_EQ(status, 0) << report.substr(0, 4000);
    EXPECT_NE(report.find("Found 0 errors"), std::string::npos) << report.substr(0, 4000);
}

// The host owns its ports: a value it sets over a restored state is heard
// (HostValuesAfterRestore_test.cpp holds the rule's other cases).
TEST(HostPorts, AValueTheHostSetsOverARestoredStateIsApplied)
{
    auto saved = started(RenderHost::kStereoURI);
    const size_t volume = controlNamed(*saved, "Audio Out Master Volume");
    std::string text, error;
    ASSERT_TRUE(saved->saveState(text, error)) << error;

    auto loaded = started(RenderHost::kStereoURI);
    ASSERT_TRUE(loaded->restoreState(text, error)) << error;
    loaded->setControlByIndex(volume, 0.5f);
    uint32_t t = 0;
    runBlock(*loaded, t);
    EXPECT_NEAR(valueOf(*loaded, volume), 0.5f, 1e-6f);
    // A value the host sets after that run is applied,
    loaded->setControlByIndex(volume, 0.25f);
    runBlock(*loaded, t);
    EXPECT_NEAR(valueOf(*loaded, volume), 0.25f, 1e-6f);
    // and so is one it insists on over a restored state.
    auto insisted = started(RenderHost::kStereoURI);
    ASSERT_TRUE(insisted->restoreState(text, error)) << error;
    insisted->setControlByIndex(volume, 0.5f);
    ASSERT_TRUE(insisted->insistOnControl(volume));
    runBlock(*insisted, t);
    EXPECT_NEAR(valueOf(*insisted, volume), 0.5f, 1e-6f);
}

}  // namespace HostPorts_test
