// The host's session owns the files a state names: a host that offers a
// session folder (state:makePath at instantiation, state:mapPath while it
// saves and restores, as Ardour and jalv do through lilv) gets the tape
// deck's take in its session. The saved session folder carries the take:
// moved elsewhere and opened by another user (another data folder), it
// plays. The host here is lilv with a scratch folder of its own.
#include "support/TestSupport.h"
#include "TapeTakeKit.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace SessionFiles_test {

namespace fs = std::filesystem;

namespace {

constexpr double kRate = 48000.0;

// A host with a session: new files of the instance go to its scratch
// folder; a save copies what the state names into the state's folder.
class SessionHost {
public:
    explicit SessionHost(const fs::path& scratch) : m_scratch(scratch)
    {
        fs::create_directories(scratch);
        ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
        m_pWorld = lilv_world_new();
        korvane_render::loadAllBundles(m_pWorld);
        LilvNode* uri = lilv_new_uri(m_pWorld, korvane_render::RenderHost::kStereoURI);
        m_pPlugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(m_pWorld), uri);
        lilv_node_free(uri);
        if (m_pPlugin == nullptr)
            return;
        const LV2_Feature map = {LV2_URID__map, m_urids.mapFeature()};
        const LV2_Feature unmap = {LV2_URID__unmap, m_urids.unmapFeature()};
        const LV2_Feature make = {LV2_STATE__makePath, &m_makePath};
        const LV2_Feature* features[] = {&map, &unmap, &make, nullptr};
        m_pInstance = lilv_plugin_instantiate(m_pPlugin, kRate, features);
        if (m_pInstance != nullptr)
            connectPorts();
    }
    ~SessionHost()
    {
        if (m_pInstance != nullptr)
            lilv_instance_free(m_pInstance);
        lilv_world_free(m_pWorld);
    }
    SessionHost(const SessionHost&) = delete;
    SessionHost& operator=(const SessionHost&) = delete;

    bool started() const { return m_pInstance != nullptr; }
    uint32_t getNumInputs() const { return uint32_t(m_inputs.size()); }
    uint32_t getNumOutputs() const { return uint32_t(m_outputs.size()); }

    bool setControl(const std::string& name, float value, std::string& error)
    {
        const auto found = m_byName.find(name);
        if (found == m_byName.end())
            return error = "no control " + name, false;
        m_values[found->second] = value;
        return true;
    }

    void run(const float* const* inputs, float* const* outputs, uint32_t frames)
    {
        for (size_t c = 0; c < m_inputs.size(); ++c)
            lilv_instance_connect_port(m_pInstance, m_inputs[c], const_cast<float*>(inputs[c]));
        for (size_t c = 0; c < m_outputs.size(); ++c)
            lilv_instance_connect_port(m_pInstance, m_outputs[c], outputs[c]);
        lilv_instance_run(m_pInstance, frames);
    }

    // The session saved into folder (its state file "state.ttl"), every
    // file the state names copied or linked there by lilv.
    bool saveTo(const fs::path& folder)
    {
        const std::string dir = folder.string();
        LilvState* state = lilv_state_new_from_instance(m_pPlugin, m_pInstance, m_urids.mapFeature(),
                                                        m_scratch.c_str(), dir.c_str(), dir.c_str(), dir.c_str(),
                                                        portValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                                        nullptr);
        if (state == nullptr)
            return false;
        const int saved = lilv_state_save(m_pWorld, m_urids.mapFeature(), m_urids.unmapFeature(), state, nullptr,
                                          dir.c_str(), "state.ttl");
        lilv_state_free(state);
        return saved == 0;
    }

    bool restoreFrom(const fs::path& file)
    {
        LilvState* state = lilv_state_new_from_file(m_pWorld, m_urids.mapFeature(), nullptr, file.c_str());
        if (state == nullptr)
            return false;
        lilv_state_restore(state, m_pInstance, setPortValue, this, 0, nullptr);
        lilv_state_free(state);
        return true;
    }

private:
    static char* makePath(LV2_State_Make_Path_Handle handle, const char* path)
    {
        const fs::path full = *static_cast<const fs::path*>(handle) / path;
        std::error_code ignored;
        fs::create_directories(full.parent_path(), ignored);
        return ::strdup(full.c_str());
    }

    void connectPorts()
    {
        LilvNode* audio = lilv_new_uri(m_pWorld, LILV_URI_AUDIO_PORT);
        LilvNode* control = lilv_new_uri(m_pWorld, LILV_URI_CONTROL_PORT);
        LilvNode* input = lilv_new_uri(m_pWorld, LILV_URI_INPUT_PORT);
        LilvNode* freeWheeling = lilv_new_uri(m_pWorld, LV2_CORE__freeWheeling);
        LilvNode* designated = lilv_new_uri(m_pWorld, LV2_CORE__designation);
        const uint32_t ports = lilv_plugin_get_num_ports(m_pPlugin);
        m_values.assign(ports, 0.0f);
        std::vector<float> defaults(ports, 0.0f);
        lilv_plugin_get_port_ranges_float(m_pPlugin, nullptr, nullptr, defaults.data());
        for (uint32_t i = 0; i < ports; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(m_pPlugin, i);
            const bool isInput = lilv_port_is_a(m_pPlugin, port, input);
            if (lilv_port_is_a(m_pPlugin, port, audio)) {
                (isInput ? m_inputs : m_outputs).push_back(i);
            } else if (lilv_port_is_a(m_pPlugin, port, control) && isInput) {
                m_values[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
                LilvNode* designation = lilv_port_get(m_pPlugin, port, designated);
                if (designation != nullptr && lilv_node_equals(designation, freeWheeling))
                    m_values[i] = 1.0f; // faster than real time: no overload guard
                lilv_node_free(designation);
                LilvNode* name = lilv_port_get_name(m_pPlugin, port);
                m_byName[lilv_node_as_string(name)] = i;
                m_bySymbol[lilv_node_as_string(lilv_port_get_symbol(m_pPlugin, port))] = i;
                lilv_node_free(name);
                lilv_instance_connect_port(m_pInstance, i, &m_values[i]);
            }
        }
        for (LilvNode* node : {audio, control, input, freeWheeling, designated})
            lilv_node_free(node);
    }

    static const void* portValue(const char* symbol, void* host, uint32_t* size, uint32_t* type)
    {
        auto* self = static_cast<SessionHost*>(host);
        const auto found = self->m_bySymbol.find(symbol);
        if (found == self->m_bySymbol.end())
            return nullptr;
        *size = sizeof(float);
        *type = self->m_urids.map(LV2_ATOM__Float);
        return &self->m_values[found->second];
    }

    static void setPortValue(const char* symbol, void* host, const void* value, uint32_t size, uint32_t)
    {
        auto* self = static_cast<SessionHost*>(host);
        const auto found = self->m_bySymbol.find(symbol);
        if (found != self->m_bySymbol.end() && size == sizeof(float))
            std::memcpy(&self->m_values[found->second], value, sizeof(float));
    }

    fs::path m_scratch;
    LV2_State_Make_Path m_makePath{&m_scratch, &makePath};
    korvane_render::UridMap m_urids;
    LilvWorld* m_pWorld = nullptr;
    const LilvPlugin* m_pPlugin = nullptr;
    LilvInstance* m_pInstance = nullptr;
    std::vector<uint32_t> m_inputs, m_outputs;
    std::vector<float> m_values; // by port index; only control inputs are connected
    std::map<std::string, uint32_t> m_byName, m_bySymbol;
};

} // namespace

TEST(SessionFiles, ATakeSavedWithASessionTravelsWithItsFolder)
{
    const fs::path root = korvane_test::freshFolder("session-files");
    std::string error;
    {
        korvane_test::ScopedEnv data("XDG_DATA_HOME", (root / "data-of-one").string());
        SessionHost host(root / "scratch");
        ASSERT_TRUE(host.started());
        ASSERT_NO_FATAL_FAILURE(lv2_test::recordTakeOn(host, lv2_test::sineOf(size_t(kRate), kRate), root / "scratch"));
        EXPECT_TRUE(lv2_test::headTakesIn(lv2_test::lastingRecordingsFolder()).empty())
            << "the take is the session's, not the user's";
        ASSERT_TRUE(host.saveTo(root / "session"));
    } // the session closes; the host removes its scratch folder
    fs::remove_all(root / "scratch");
    const std::set<fs::path> saved = lv2_test::headTakesIn(root / "session");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(*saved.begin()))) << "the session holds the take itself";
    fs::rename(root / "session", root / "moved");
    fs::remove_all(root / "data-of-one");

    korvane_test::ScopedEnv data("XDG_DATA_HOME", (root / "data-of-another").string());
    SessionHost reopened(root / "scratch-of-another");
    ASSERT_TRUE(reopened.started());
    ASSERT_TRUE(reopened.restoreFrom(root / "moved" / "state.ttl"));
    lv2_test::renderBlocks(reopened, std::vector<float>(512));
    ASSERT_TRUE(reopened.setControl("TapeDeck 1 Play", 1.0f, error)) << error;
    const std::vector<float> played = lv2_test::renderBlocks(reopened, std::vector<float>(size_t(kRate / 2)));
    EXPECT_GT(lv2_test::peakBetween(played, 0, played.size()), 0.05f) << "the moved session's take plays";
}

} // namespace SessionFiles_test
