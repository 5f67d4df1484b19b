// The factory bank as LV2 presets, through lilv as a host sees them: every
// preset of the bank is listed for both plug-in types under its name, and
// loading one (lilv_state_new_from_world, then restore) sounds as the MIDI
// program change to its slot does.
#include "platform/hostlib/HostLibLV2.h"
#include "tools/lv2-ttl/FactoryPresets.h"
#include "tools/lv2-ttl/ProgramChange.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/presets/presets.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FactoryPresets_test {

using korvane_render::RenderHost;

namespace {

constexpr double kRate = 48000.0;

std::unique_ptr<RenderHost> started(const char* uri)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    auto host = std::make_unique<RenderHost>();
    std::string error;
    EXPECT_TRUE(host->load(uri, kRate, korvane_ttl::kPresetBlock, error)) << error;
    return host;
}

// Program slot and name of every preset a fresh instance's program change
// reaches: the factory bank the build installed.
std::map<uint32_t, std::string> factoryBank()
{
    auto host = started(RenderHost::kStereoURI);
    std::map<uint32_t, std::string> presets;
    for (uint32_t program = 0; program < 128; ++program)
        if (std::string name = korvane_ttl::presetName(*host, program); !name.empty())
            presets[program] = name;
    return presets;
}

// A lilv world over the build's bundle, with a URID map of its own.
class World {
public:
    World()
    {
        ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
        m_pWorld = lilv_world_new();
        lilv_world_load_all(m_pWorld);
    }
    ~World() { lilv_world_free(m_pWorld); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    LilvWorld* get() const { return m_pWorld; }

    // Preset URI to label, of the plug-in's related presets.
    std::map<std::string, std::string> presetsOf(const char* pluginURI) const
    {
        std::map<std::string, std::string> found;
        LilvNode* uri = lilv_new_uri(m_pWorld, pluginURI);
        LilvNode* presetClass = lilv_new_uri(m_pWorld, LV2_PRESETS__Preset);
        LilvNode* label = lilv_new_uri(m_pWorld, LILV_NS_RDFS "label");
        const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(m_pWorld), uri);
        EXPECT_NE(plugin, nullptr) << pluginURI;
        LilvNodes* presets = plugin != nullptr ? lilv_plugin_get_related(plugin, presetClass) : nullptr;
        LILV_FOREACH (nodes, i, presets) {
            const LilvNode* preset = lilv_nodes_get(presets, i);
            lilv_world_load_resource(m_pWorld, preset);
            LilvNode* name = lilv_world_get(m_pWorld, preset, label, nullptr);
            found[lilv_node_as_uri(preset)] = name != nullptr ? lilv_node_as_string(name) : "";
            lilv_node_free(name);
        }
        lilv_nodes_free(presets);
        lilv_node_free(label);
        lilv_node_free(presetClass);
        lilv_node_free(uri);
        return found;
    }

    // The preset's state as Turtle text, as lilv reads it from the bundle.
    std::string presetText(const std::string& presetURI)
    {
        LilvNode* uri = lilv_new_uri(m_pWorld, presetURI.c_str());
        lilv_world_load_resource(m_pWorld, uri);
        LilvState* state = lilv_state_new_from_world(m_pWorld, m_urids.mapFeature(), uri);
        lilv_node_free(uri);
        EXPECT_NE(state, nullptr) << presetURI;
        if (state == nullptr)
            return {};
        char* text = lilv_state_to_string(m_pWorld, m_urids.mapFeature(), m_urids.unmapFeature(), state,
                                          presetURI.c_str(), nullptr);
        lilv_state_free(state);
        // lilv writes no prefixes of its own; its reader needs them.
        std::string turtle = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                             "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n";
        turtle += text;
        lilv_free(text);
        return turtle;
    }

private:
    LilvWorld* m_pWorld = nullptr;
    korvane_render::UridMap m_urids;
};

// A plucked tone with its overtones, a little more than a quarter second,
// on both inputs; both outputs, one after the other.
std::vector<float> renderPluck(RenderHost& host)
{
    constexpr uint32_t kFrames = 12288;
    std::vector<float> in(korvane_ttl::kPresetBlock), l(korvane_ttl::kPresetBlock), r(korvane_ttl::kPresetBlock);
    std::vector<float> out;
    for (uint32_t start = 0; start < kFrames; start += korvane_ttl::kPresetBlock) {
        for (uint32_t i = 0; i < korvane_ttl::kPresetBlock; ++i) {
            const double t = double(start + i) / kRate;
            in[i] = float(0.5 * std::exp(-t * 6.0) *
                          (std::sin(2 * M_PI * 110.0 * t) + 0.5 * std::sin(2 * M_PI * 220.0 * t) +
                           0.25 * std::sin(2 * M_PI * 330.0 * t)));
        }
        const float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {l.data(), r.data()};
        host.run(inputs, outputs, korvane_ttl::kPresetBlock);
        out.insert(out.end(), l.begin(), l.end());
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// got against expected: expected's peak, got's level against it in dB,
// and their correlation.
struct Match {
    double level = 0.0;
    double gainDb = 0.0;
    double correlation = 0.0;
};

Match compare(const std::vector<float>& got, const std::vector<float>& expected)
{
    Match m;
    double ee = 0.0, gg = 0.0, eg = 0.0;
    for (size_t i = 0; i < got.size() && i < expected.size(); ++i) {
        m.level = std::max(m.level, double(std::fabs(expected[i])));
        ee += double(expected[i]) * expected[i];
        gg += double(got[i]) * got[i];
        eg += double(expected[i]) * got[i];
    }
    m.gainDb = 10.0 * std::log10(std::max(gg, 1e-30) / std::max(ee, 1e-30));
    m.correlation = eg / std::sqrt(std::max(ee * gg, 1e-30));
    return m;
}

// The value a host control's parameter holds (the plug-in's control-state
// extension).
float valueOf(const RenderHost& host, size_t control)
{
    const auto* controls = static_cast<const QZ::HOSTLIB::ControlStateInterface*>(
        lilv_instance_get_extension_data(host.getInstance(), QZ::HOSTLIB::kControlStateURI));
    return controls != nullptr ? controls->getValue(lilv_instance_get_handle(host.getInstance()), uint32_t(control))
                               : -1.0f;
}

} // namespace

TEST(FactoryPresets, EveryFactoryPresetIsListedForBothTypesUnderItsName)
{
    const std::map<uint32_t, std::string> bank = factoryBank();
    ASSERT_GE(bank.size(), 2u);
    std::map<std::string, std::string> expected;
    for (const auto& [program, name] : bank)
        expected[korvane_ttl::presetURI(program)] = name;
    const World world;
    for (const char* uri : {RenderHost::kStereoURI, RenderHost::kMonoURI})
        EXPECT_EQ(world.presetsOf(uri), expected) << uri;
}

// A saved state's settings record: as long as its size field (byte 0) says.
std::vector<uint8_t> settingsRecord(const std::vector<uint8_t>& stored)
{
    if (stored.size() < 4)
        return stored;
    const uint32_t size = uint32_t(stored[0]) | uint32_t(stored[1]) << 8 | uint32_t(stored[2]) << 16 |
                          uint32_t(stored[3]) << 24;
    return std::vector<uint8_t>(stored.begin(), stored.begin() + std::min<size_t>(size, stored.size()));
}

// Loading a preset leaves the instance in the very state the program change
// does (the same settings chunk, the same control values) and sounds as it
// does: both instances run the same silence before the preset takes over
// (the program change's loaded rack has played nothing when its load is
// reported) and the same settling time after it.
TEST(FactoryPresets, LoadingAPresetGivesTheStateAndSoundOfTheProgramChangeToItsSlot)
{
    World world;
    for (const auto& [program, name] : factoryBank()) {
        auto changed = started(RenderHost::kStereoURI);
        std::string error;
        const uint64_t preRoll = korvane_ttl::runSilence(*changed, korvane_ttl::kPresetBlock);
        uint64_t before = 0;
        ASSERT_TRUE(korvane_ttl::carryOutProgramChange(*changed, program, kRate, error, &before)) << error;
        std::vector<uint8_t> changedChunk, restoredChunk;
        ASSERT_TRUE(korvane_ttl::stateChunk(*changed, changedChunk));
        const std::vector<float> expected = renderPluck(*changed);

        auto restored = started(RenderHost::kStereoURI);
        korvane_ttl::runSilence(*restored, preRoll + before);
        ASSERT_TRUE(restored->restoreState(world.presetText(korvane_ttl::presetURI(program)), error))
            << name << ": " << error;
        korvane_ttl::runSilence(*restored, korvane_ttl::settlingFrames(kRate));
        ASSERT_TRUE(korvane_ttl::stateChunk(*restored, restoredChunk));
        // The settings records (the ports' record after them tells what
        // each instance's host ports held).
        EXPECT_TRUE(settingsRecord(restoredChunk) == settingsRecord(changedChunk)) << name;
        for (size_t c = 0; c < restored->getControls().size(); ++c)
            EXPECT_EQ(valueOf(*restored, c), valueOf(*changed, c)) << name << " " << restored->getControls()[c].name;
        const std::vector<float> got = renderPluck(*restored);

        const Match m = compare(got, expected);
        EXPECT_GT(m.level, 1e-3) << name; // the preset passes the pluck
        EXPECT_NEAR(m.gainDb, 0.0, 0.1) << name;
        EXPECT_GT(m.correlation, 0.999) << name;
    }
}

}  // namespace FactoryPresets_test
