// The control ports through the LV2 boundary: a port the host leaves
// unconnected (or disconnects) keeps its value, as a connected port the host
// never changes does.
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

} // namespace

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
