// The control ports through the LV2 boundary: a port the host leaves
// unconnected (or disconnects) keeps its value, as a connected port the host
// never changes does.
#include "platform/hostlib/HostLibLV2.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <lilv/lilv.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace ControlPorts_test {

using korvane_render::RenderHost;

namespace {

std::unique_ptr<RenderHost> loadedStereo()
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    auto host = std::make_unique<RenderHost>();
    std::string error;
    EXPECT_TRUE(host->load(RenderHost::kStereoURI, 48000.0, 512, error)) << error;
    return host;
}

// A plucked-string-like input in blocks of varying size; both outputs in a row.
std::vector<float> renderBlocks(RenderHost& host)
{
    constexpr uint32_t kBlocks[] = {128, 7, 512, 64, 1, 300};
    std::vector<float> l(512), r(512), ol(512), orr(512), out;
    uint32_t t = 0;
    for (int pass = 0; pass < 20; ++pass) {
        for (uint32_t n : kBlocks) {
            for (uint32_t i = 0; i < n; ++i, ++t) {
                const double decay = std::exp(-double(t % 9000) / 3000.0);
                l[i] = float(0.4 * decay * std::sin(0.031 * t));
                r[i] = float(0.3 * decay * std::sin(0.047 * t));
            }
            const float* in[2] = {l.data(), r.data()};
            float* o[2] = {ol.data(), orr.data()};
            host.run(in, o, n);
            out.insert(out.end(), ol.begin(), ol.begin() + n);
            out.insert(out.end(), orr.begin(), orr.begin() + n);
        }
    }
    return out;
}

float pluginValue(const RenderHost& host, size_t control)
{
    const auto* controls = static_cast<const QZ::HOSTLIB::ControlStateInterface*>(
        lilv_instance_get_extension_data(host.getInstance(), QZ::HOSTLIB::kControlStateURI));
    return controls->getValue(lilv_instance_get_handle(host.getInstance()), uint32_t(control));
}

void runSilentBlock(RenderHost& host)
{
    std::vector<float> l(64), r(64), ol(64), orr(64);
    const float* in[2] = {l.data(), r.data()};
    float* o[2] = {ol.data(), orr.data()};
    host.run(in, o, 64);
}

} // namespace

// A host that keeps its control values in one array (one port's value beside
// the next's): a change anywhere in it reaches the plug-in, at the array's
// ends, inside and across groups of ports, alone or several together; so
// does a port the host moves to a value of its own.
TEST(ControlPorts, ChangesInAHostsArrayOfValuesAreTakenWhereverTheyLie)
{
    auto host = loadedStereo();
    ASSERT_TRUE(host);
    const auto& controls = host->getControls();
    // The controls that keep any value they are given: the ones that act on
    // the default rack's level and pitch settings, and the slots that act
    // on nothing.
    std::vector<size_t> keeping;
    for (size_t i = 0; i < controls.size(); ++i) {
        const std::string& name = controls[i].name;
        const bool level = name.ends_with("Volume") || name.ends_with("Threshold") || name.ends_with("Tune") ||
                           name.ends_with("Tempo") || name.ends_with("Transpose");
        if (!host->isControlConnected(i) || level)
            keeping.push_back(i);
    }
    ASSERT_GT(keeping.size(), controls.size() / 2);
    std::vector<float> values(controls.size());
    for (size_t i = 0; i < controls.size(); ++i) {
        values[i] = controls[i].value;
        lilv_instance_connect_port(host->getInstance(), controls[i].index, &values[i]);
    }
    runSilentBlock(*host);
    const auto other = [&](size_t i) { return values[i] == 0.25f ? 0.75f : 0.25f; };
    const size_t n = keeping.size();
    const std::vector<std::vector<size_t>> changes = {
        {keeping.front()}, {keeping.back()}, {keeping[n / 2]}, {keeping[n - 2], keeping[n - 3], keeping[n - 9]},
        {keeping[1], keeping[2], keeping[3]}, {keeping[n / 3], keeping[n / 3 + 1], keeping[n / 3 + 17]},
    };
    std::vector<size_t> level;
    for (size_t i : keeping)
        if (host->isControlConnected(i))
            level.push_back(i);
    ASSERT_GE(level.size(), 4u);
    std::vector<std::vector<size_t>> all = changes;
    all.push_back({level[0]});
    all.push_back({level[1], level.back()});
    for (const auto& change : all) {
        for (size_t i : change)
            values[i] = other(i);
        runSilentBlock(*host);
        for (size_t i : keeping)
            ASSERT_EQ(pluginValue(*host, i), values[i]) << controls[i].name;
    }

    const size_t moved = level[2];
    float own = other(moved);
    lilv_instance_connect_port(host->getInstance(), controls[moved].index, &own);
    runSilentBlock(*host);
    EXPECT_EQ(pluginValue(*host, moved), own) << controls[moved].name;
    // The array's entry is no longer the port's.
    values[moved] = controls[moved].value;
    const size_t next = level[3];
    values[next] = other(next);
    runSilentBlock(*host);
    EXPECT_EQ(pluginValue(*host, moved), own) << controls[moved].name;
    EXPECT_EQ(pluginValue(*host, next), values[next]) << controls[next].name;
}

TEST(ControlPorts, UnconnectedPortsKeepTheirValuesAndTheSoundIsThatOfUntouchedOnes)
{
    auto connected = loadedStereo();
    auto unconnected = loadedStereo();
    ASSERT_TRUE(connected && unconnected);
    ASSERT_FALSE(unconnected->getControls().empty());
    for (const auto& c : unconnected->getControls())
        lilv_instance_connect_port(unconnected->getInstance(), c.index, nullptr);
    const std::vector<float> expected = renderBlocks(*connected);
    const std::vector<float> got = renderBlocks(*unconnected);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)), 0);
    double energy = 0.0;
    for (float s : got)
        energy += double(s) * s;
    EXPECT_GT(energy, 1.0); // the rack passed the input

    // Connected again, the ports take the host's values.
    for (const auto& c : unconnected->getControls())
        lilv_instance_connect_port(unconnected->getInstance(), c.index, const_cast<float*>(&c.value));
    std::string error;
    ASSERT_TRUE(unconnected->setControl("slot001", 0.75f, error)) << error;
    const std::vector<float> again = renderBlocks(*unconnected);
    for (float s : again)
        ASSERT_TRUE(std::isfinite(s));
}

}  // namespace ControlPorts_test
