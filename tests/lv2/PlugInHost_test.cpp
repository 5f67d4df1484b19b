// The bundle as a host sees it, through lilv: discovery, instantiation at
// the usual rates and block sizes, audio through the default rack, the
// control list, MIDI and transport, the host's floating-point mode, and
// state saved and restored through the state extension.
#include "support/TestSupport.h"
#include "plugin/KorvaneDescribe.h"
#include "LV2TestKit.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <lv2/state/state.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <xmmintrin.h>

namespace PlugInHost_test {

using korvane_render::RenderHost;

namespace {

// The instrument's automation slots: one control port each.
constexpr size_t kHostControls = 550;

struct LV2PathSet : ::testing::Environment {
    void SetUp() override { ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new LV2PathSet);

// The render host's controls that are host controls: all but the rack's
// enabled switch, the last port.
size_t hostControlsOf(const RenderHost& host)
{
    const auto& controls = host.getControls();
    return size_t(std::count_if(controls.begin(), controls.end(),
                                [](const korvane_render::ControlPort& c) { return c.symbol.rfind("slot", 0) == 0; }));
}

std::unique_ptr<RenderHost> loaded(const char* uri, double rate = 48000.0, uint32_t maxBlock = 4096)
{
    auto host = std::make_unique<RenderHost>();
    std::string error;
    EXPECT_TRUE(host->load(uri, rate, maxBlock, error)) << error;
    return host;
}

// Renders frames through the host in blocks of the given sizes (cycled):
// channel c of the input is a sine of its own frequency.
struct Take {
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
};

Take render(RenderHost& host, uint32_t frames, const std::vector<uint32_t>& blocks, double rate = 48000.0)
{
    Take t;
    t.in.assign(host.getNumInputs(), std::vector<float>(frames));
    t.out.assign(host.getNumOutputs(), std::vector<float>(frames, 0.0f));
    for (size_t c = 0; c < t.in.size(); ++c)
        for (uint32_t i = 0; i < frames; ++i)
            t.in[c][i] = 0.25f * float(std::sin(2.0 * M_PI * (220.0 * double(c + 1)) * i / rate));
    size_t b = 0;
    for (uint32_t done = 0; done < frames; b = (b + 1) % blocks.size()) {
        const uint32_t n = std::min(blocks[b], frames - done);
        std::vector<const float*> in;
        std::vector<float*> out;
        for (auto& c : t.in)
            in.push_back(c.data() + done);
        for (auto& c : t.out)
            out.push_back(c.data() + done);
        host.run(in.data(), out.data(), n);
        done += n;
    }
    return t;
}

bool allFinite(const Take& t)
{
    for (const auto& c : t.out)
        if (!std::all_of(c.begin(), c.end(), [](float s) { return std::isfinite(s) && std::fabs(s) < 8.0f; }))
            return false;
    return true;
}

std::string stateOf(RenderHost& host)
{
    std::string text, error;
    EXPECT_TRUE(host.saveState(text, error)) << error;
    return text;
}

} // namespace

namespace {

// Level ratio and normalised correlation of two equally long runs.
struct Match {
    double gain;
    double correlation;
};

Match compare(const float* out, const float* in, uint32_t frames)
{
    double oo = 0.0, ii = 0.0, oi = 0.0;
    for (uint32_t i = 0; i < frames; ++i) {
        oo += double(out[i]) * out[i];
        ii += double(in[i]) * in[i];
        oi += double(out[i]) * in[i];
    }
    return {std::sqrt(oo / ii), oi / std::sqrt(oo * ii)};
}

// Renders a quarter second through a fresh instance in blocks of varying
// size and checks that, past the rack's fade-in, output c carries input c
// at unity gain; the mono type's one input feeds both outputs. Audio In's
// hiss filter may shift the phase of a tone by a fraction of a sample at high
// rates, so the signal is compared by level and by its correlation with the
// input, which tells the channels apart (each input has its own frequency).
void expectUnityGain(const char* uri, uint32_t inputs, double rate)
{
    auto host = loaded(uri, rate);
    ASSERT_EQ(host->getNumInputs(), inputs) << uri;
    ASSERT_EQ(host->getNumOutputs(), 2u);
    EXPECT_EQ(hostControlsOf(*host), kHostControls);
    const uint32_t frames = uint32_t(rate / 4);
    const Take t = render(*host, frames, {1, 4096, 7, 64, 1000, 2, 4096}, rate);
    ASSERT_TRUE(allFinite(t)) << uri << " at " << rate;
    const uint32_t from = frames / 2;
    for (size_t c = 0; c < 2; ++c) {
        const Match m = compare(t.out[c].data() + from, t.in[c % inputs].data() + from, frames - from);
        EXPECT_NEAR(m.gain, 1.0, 1e-3) << uri << " at " << rate << ", channel " << c;
        EXPECT_GT(m.correlation, 0.9999) << uri << " at " << rate << ", channel " << c;
    }
}

} // namespace

TEST(PlugInHost, BothTypesPassTheInputAtUnityGainAtEveryRateWithBlockSizesFrom1To4096)
{
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        expectUnityGain(RenderHost::kStereoURI, 2, rate);
        expectUnityGain(RenderHost::kMonoURI, 1, rate);
    }
}

namespace {

struct DescribedControl {
    std::string name;
    float defaultValue;
};

// The host controls as the built plug-in itself reports them.
std::vector<DescribedControl> describedControls()
{
    std::vector<DescribedControl> controls;
    const std::string so = std::string(KORVANE_LV2_PATH) + "/korvane.lv2/korvane.so";
    void* library = ::dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << ::dlerror();
    if (library == nullptr)
        return controls;
    auto describe = reinterpret_cast<KorvaneDescribeFunction>(::dlsym(library, KORVANE_DESCRIBE_SYMBOL));
    EXPECT_NE(describe, nullptr);
    if (describe != nullptr) {
        EXPECT_TRUE(describe([](void*, const char*, int32_t, int32_t) {},
                             [](void* context, const KorvaneControl* c) {
                                 static_cast<std::vector<DescribedControl>*>(context)->push_back(
                                     {c->name, c->defaultValue});
                             },
                             &controls));
    }
    ::dlclose(library);
    return controls;
}

// lv2info's port listing: the value after "label:" in each port's block,
// keyed by the port's symbol.
std::map<std::string, std::map<std::string, std::string>> lv2infoPorts(const char* uri)
{
    const std::string command = std::string("LV2_PATH='") + KORVANE_LV2_PATH + "' lv2info " + uri;
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string text;
    char buffer[4096];
    for (size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    EXPECT_TRUE(pipe != nullptr && ::pclose(pipe) == 0);
    std::map<std::string, std::map<std::string, std::string>> ports;
    std::map<std::string, std::string> port;
    std::istringstream lines(text);
    auto keep = [&] {
        if (port.count("Symbol") != 0)
            ports[port["Symbol"]] = port;
        port.clear();
    };
    std::string key;
    for (std::string line; std::getline(lines, line);) {
        const size_t start = line.find_first_not_of('\t');
        if (start == std::string::npos || line.compare(start, 5, "Port ") == 0) {
            keep();
            continue;
        }
        // A value of several lines (properties) goes on under its key.
        if (line[start] == ' ' && !key.empty()) {
            port[key] += " " + line.substr(line.find_first_not_of(' ', start));
            continue;
        }
        const size_t colon = line.find(':', start);
        key = colon == std::string::npos ? "" : line.substr(start, colon - start);
        const size_t value = colon == std::string::npos ? colon : line.find_first_not_of(' ', colon + 1);
        if (value != std::string::npos)
            port[line.substr(start, colon - start)] = line.substr(value);
    }
    keep();
    return ports;
}

} // namespace

TEST(PlugInHost, Lv2InfoListsEveryHostControlWithItsOwnNameRangeAndDefault)
{
    const std::vector<DescribedControl> controls = describedControls();
    ASSERT_EQ(controls.size(), kHostControls);
    // The default rack's parameters give the first slots their names.
    EXPECT_EQ(controls[0].name.rfind("Automation slot", 0), std::string::npos) << controls[0].name;
    for (const char* uri : {RenderHost::kStereoURI, RenderHost::kMonoURI}) {
        auto ports = lv2infoPorts(uri);
        for (size_t i = 0; i < controls.size(); ++i) {
            char symbol[32];
            std::snprintf(symbol, sizeof symbol, "slot%03zu", i + 1);
            ASSERT_EQ(ports.count(symbol), 1u) << uri << " " << symbol;
            auto& port = ports[symbol];
            const std::string name =
                controls[i].name.empty() ? "Automation slot " + std::to_string(i + 1) : controls[i].name;
            EXPECT_EQ(port["Name"], name) << uri << " " << symbol;
            EXPECT_EQ(port["Minimum"], "0.000000") << symbol;
            EXPECT_EQ(port["Maximum"], "1.000000") << symbol;
            EXPECT_NEAR(std::stof(port["Default"]), controls[i].defaultValue, 1e-6f) << symbol;
        }
    }
}

TEST(PlugInHost, ControlsMidiAndTransportRunAndTheHostKeepsItsFloatingPointMode)
{
    auto host = loaded(RenderHost::kStereoURI);
    // The host's own mode: round to nearest, no flushing, all exceptions
    // masked; the plug-in runs its own and hands this one back.
    const uint32_t hostMode = 0x1F80;
    const uint32_t saved = _mm_getcsr();
    _mm_setcsr(hostMode);
    korvane_render::Transport transport;
    transport.beatsPerMinute = 90.0;
    transport.beatsPerBar = 3.0;
    transport.bar = 4;
    host->setTransport(transport);
    host->addMidi(0, {0x90, 60, 100});
    host->addMidi(100, {0x80, 60, 0});
    host->addMidi(100000, {0xB0, 7, 127}); // past the block: lands on its last frame
    host->addMidi(10, {0xF8});             // a clock byte stays with the host
    std::string error;
    ASSERT_TRUE(host->setControl("slot001", 0.75f, error)) << error;
    EXPECT_FALSE(host->setControl("slot001", 1.5f, error));
    EXPECT_FALSE(host->setControl("no-such-control", 0.5f, error));
    Take t = render(*host, 4096, {256});
    const uint32_t after = _mm_getcsr();
    _mm_setcsr(saved);
    // The mode bits come back; the exception flags (the low six bits) are
    // the host's own record of what it computed.
    EXPECT_EQ(after & ~0x3Fu, hostMode);
    EXPECT_TRUE(allFinite(t));
}

TEST(PlugInHost, StateSavedRestoredAndSavedAgainIsIdenticalAcrossBothTypes)
{
    auto first = loaded(RenderHost::kStereoURI);
    std::string error;
    ASSERT_TRUE(first->setControl("slot002", 0.25f, error));
    render(*first, 1024, {256});
    const std::string saved = stateOf(*first);
    ASSERT_NE(saved.find("settings-chunk"), std::string::npos);

    for (const char* uri : {RenderHost::kStereoURI, RenderHost::kMonoURI}) {
        auto fresh = loaded(uri);
        ASSERT_TRUE(fresh->restoreState(saved, error)) << error;
        EXPECT_EQ(fresh->getControls()[1].value, 0.25f);
        render(*fresh, 1024, {256});
        std::string again = stateOf(*fresh);
        // The state names the plug-in it came from; the rest is the same.
        if (std::string(uri) != RenderHost::kStereoURI) {
            for (size_t at; (at = again.find(uri)) != std::string::npos;)
                again.replace(at, std::string(uri).size(), RenderHost::kStereoURI);
        }
        EXPECT_EQ(again, saved) << uri;
    }
}

namespace {

using lv2_test::retrieveChunk;
using lv2_test::StoredChunk;
using lv2_test::storeChunk;

} // namespace

TEST(PlugInHost, DamagedSettingsChunksAreRefusedAndTheInstanceKeepsRunning)
{
    auto host = loaded(RenderHost::kStereoURI);
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(host->getInstance(), LV2_STATE__interface));
    ASSERT_NE(state, nullptr);
    LV2_Handle handle = lilv_instance_get_handle(host->getInstance());
    StoredChunk good;
    ASSERT_EQ(state->save(handle, storeChunk, &good, 0, nullptr), LV2_STATE_SUCCESS);
    ASSERT_GT(good.bytes.size(), 56u);

    auto withSize = [&](uint32_t size) {
        StoredChunk c = good;
        std::memcpy(c.bytes.data(), &size, 4);
        return c;
    };
    StoredChunk shortRecord = good;
    shortRecord.bytes.resize(40);
    StoredChunk garbage = good;
    std::fill(garbage.bytes.begin() + 56, garbage.bytes.end(), uint8_t(0xA5));
    StoredChunk wrongType = good;
    wrongType.type += 1000;
    const struct {
        const char* what;
        StoredChunk chunk;
        LV2_State_Status expected;
    } cases[] = {
        {"smaller than its header", shortRecord, LV2_STATE_ERR_UNKNOWN},
        {"size field below the header", withSize(20), LV2_STATE_ERR_UNKNOWN},
        {"size field past the data", withSize(uint32_t(good.bytes.size()) + 1), LV2_STATE_ERR_UNKNOWN},
        {"damaged data", garbage, LV2_STATE_ERR_UNKNOWN},
        {"not a chunk", wrongType, LV2_STATE_ERR_BAD_TYPE},
        {"intact", good, LV2_STATE_SUCCESS},
    };
    for (const auto& c : cases) {
        StoredChunk chunk = c.chunk;
        EXPECT_EQ(state->restore(handle, retrieveChunk, &chunk, 0, nullptr), c.expected) << c.what;
        EXPECT_TRUE(allFinite(render(*host, 512, {128}))) << c.what;
    }
}

TEST(PlugInHost, AMeterBeyondAnyIntegerIsTakenWithoutOverflow)
{
    auto host = loaded(RenderHost::kStereoURI);
    korvane_render::Transport transport;
    transport.beatsPerBar = 1e12;
    host->setTransport(transport);
    EXPECT_TRUE(allFinite(render(*host, 1024, {256})));
    transport.beatsPerBar = 3e38;
    transport.bar = 7;
    host->setTransport(transport);
    EXPECT_TRUE(allFinite(render(*host, 1024, {256})));
}

TEST(PlugInHost, TheFreewheelingFlagFollowsTheControlsAndIsNoHostControl)
{
    auto ports = lv2infoPorts(RenderHost::kStereoURI);
    ASSERT_EQ(ports.count("freewheel"), 1u);
    EXPECT_NE(ports["freewheel"]["Designation"].find("freeWheeling"), std::string::npos);
    EXPECT_NE(ports["freewheel"]["Properties"].find("toggled"), std::string::npos);
    // The controls keep their indexes: the flag comes after the last one.
    auto host = loaded(RenderHost::kStereoURI);
    ASSERT_TRUE(host->hasFreeWheeling());
    ASSERT_EQ(hostControlsOf(*host), kHostControls);
    // The enabled switch is the host's as well: no control either.
    ASSERT_TRUE(host->hasEnabled());
    ASSERT_EQ(host->getControls().size(), kHostControls);
    EXPECT_EQ(host->getControls().back().symbol, "slot550");
    host->setFreeWheeling(true);
    EXPECT_TRUE(allFinite(render(*host, 2048, {256})));
    host->setFreeWheeling(false);
    EXPECT_TRUE(allFinite(render(*host, 2048, {256})));
    // A saved state carries no freewheeling value.
    EXPECT_EQ(stateOf(*host).find("freewheel"), std::string::npos);
}

TEST(PlugInHost, TheReferenceStatesStillLoadAndRender)
{
    const std::filesystem::path folder = "/work/shared/ref/states";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        GTEST_SKIP() << "no reference states on this machine";
    size_t loadedStates = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        auto host = loaded(RenderHost::kStereoURI);
        std::string message;
        EXPECT_TRUE(host->restoreState(text.str(), message)) << entry.path() << ": " << message;
        EXPECT_TRUE(allFinite(render(*host, 2048, {256}))) << entry.path();
        ++loadedStates;
    }
    EXPECT_GT(loadedStates, 0u);
}

}  // namespace PlugInHost_test
