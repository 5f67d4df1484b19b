// A host that keeps the plug-in's state in a session folder, as Ardour, jalv
// and every host that saves through lilv do. It offers state:makePath at
// instantiation (new files go to its scratch folder, which a host removes
// when the session closes), saves with lilv_state_new_from_instance and its
// folders (the scratch folder, and the session folder for copies, links and
// the files the plug-in makes while it saves) and lilv_state_save into the
// session folder, and restores with lilv_state_new_from_file and
// lilv_state_restore; lilv hands the plug-in state:makePath and
// state:mapPath for both calls; it loads the bundle's presets as hosts do.
// It may offer the host's log (log:log): what the plug-in writes there is
// kept, on whatever thread it writes. It renders freewheeling (faster than
// real time, as an export does).
#pragma once

#include "LV2TestKit.h"
#include "platform/hostlib/HostLibLV2.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace lv2_test {

class SessionHost {
public:
    static constexpr uint32_t kBlock = 512;

    // One line the plug-in wrote to the host's log: its type's URI (log:Error,
    // log:Warning ...) and its text.
    struct LogLine {
        std::string type;
        std::string text;
    };

    // withLog: the host offers its log.
    SessionHost(double rate, const std::filesystem::path& scratch, bool withLog = false) : m_scratch(scratch)
    {
        std::filesystem::create_directories(scratch);
        ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
        m_pWorld = lilv_world_new();
        korvane_render::loadAllBundles(m_pWorld);
        LilvNode* uri = lilv_new_uri(m_pWorld, korvane_render::RenderHost::kStereoURI);
        m_pPlugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(m_pWorld), uri);
        lilv_node_free(uri);
        if (m_pPlugin == nullptr) {
            ADD_FAILURE() << "the plug-in is not on the LV2 path";
            return;
        }
        findPorts();
        const LV2_Feature map = {LV2_URID__map, m_urids.mapFeature()};
        const LV2_Feature unmap = {LV2_URID__unmap, m_urids.unmapFeature()};
        const LV2_Feature make = {LV2_STATE__makePath, &m_makePath};
        const LV2_Feature log = {LV2_LOG__log, &m_log};
        const LV2_Feature* features[] = {&map, &unmap, &make, withLog ? &log : nullptr, nullptr};
        m_pInstance = lilv_plugin_instantiate(m_pPlugin, rate, features);
        if (m_pInstance == nullptr) {
            ADD_FAILURE() << "the plug-in did not start";
            return;
        }
        for (Control& c : m_controls)
            lilv_instance_connect_port(m_pInstance, c.index, &c.value);
        if (m_uEventPort != UINT32_MAX)
            lilv_instance_connect_port(m_pInstance, m_uEventPort, m_sequence.data());
        lilv_instance_activate(m_pInstance);
    }
    ~SessionHost()
    {
        if (m_pInstance != nullptr) {
            lilv_instance_deactivate(m_pInstance);
            lilv_instance_free(m_pInstance);
        }
        lilv_world_free(m_pWorld);
    }
    SessionHost(const SessionHost&) = delete;
    SessionHost& operator=(const SessionHost&) = delete;

    bool isRunning() const { return m_pInstance != nullptr; }
    LilvInstance* getInstance() const { return m_pInstance; }
    uint32_t getNumInputs() const { return uint32_t(m_inputs.size()); }
    uint32_t getNumOutputs() const { return uint32_t(m_outputs.size()); }

    // A settings record as the plug-in stores it, through its state
    // interface (no mapping features).
    LV2_State_Status restoreRecord(const std::vector<uint8_t>& bytes)
    {
        return lv2_test::restoreRecord(m_pInstance, m_urids.map(LV2_ATOM__Chunk), bytes);
    }

    // By the control's name or symbol; false (and why) for no such control.
    bool setControl(const std::string& key, float value, std::string& error)
    {
        for (Control& c : m_controls)
            if (c.name == key || c.symbol == key) {
                c.value = value;
                return true;
            }
        error = "no control " + key;
        return false;
    }
    void setControl(const std::string& key, float value)
    {
        std::string error;
        EXPECT_TRUE(setControl(key, value, error)) << error;
    }

    // One run of the instance over the host's buffers.
    void run(const float* const* inputs, float* const* outputs, uint32_t frames)
    {
        for (size_t c = 0; c < m_inputs.size(); ++c)
            lilv_instance_connect_port(m_pInstance, m_inputs[c], const_cast<float*>(inputs[c]));
        for (size_t c = 0; c < m_outputs.size(); ++c)
            lilv_instance_connect_port(m_pInstance, m_outputs[c], outputs[c]);
        emptySequence();
        lilv_instance_run(m_pInstance, frames);
    }

    // The signal on every input, in blocks of kBlock; the left output.
    std::vector<float> run(const std::vector<float>& signal)
    {
        const auto frames = uint32_t(signal.size());
        std::vector<std::vector<float>> out(m_outputs.size(), std::vector<float>(frames, 0.0f));
        for (uint32_t done = 0; done < frames; done += kBlock) {
            std::vector<const float*> inputs(m_inputs.size(), signal.data() + done);
            std::vector<float*> outputs;
            for (auto& c : out)
                outputs.push_back(c.data() + done);
            run(inputs.data(), outputs.data(), std::min(kBlock, frames - done));
        }
        return out.empty() ? std::vector<float>() : out[0];
    }

    // The state into folder/state.ttl, every file the state names copied or
    // linked there by lilv.
    bool save(const std::filesystem::path& folder)
    {
        std::filesystem::create_directories(folder);
        const std::string session = folder.string() + "/";
        const std::string scratch = m_scratch.string() + "/";
        LilvState* state = lilv_state_new_from_instance(
            m_pPlugin, m_pInstance, m_urids.mapFeature(), scratch.c_str(), session.c_str(), session.c_str(),
            session.c_str(), portValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        if (state == nullptr)
            return false;
        const int status = lilv_state_save(m_pWorld, m_urids.mapFeature(), m_urids.unmapFeature(), state, nullptr,
                                           session.c_str(), "state.ttl");
        lilv_state_free(state);
        return status == 0;
    }

    // The state as a host that keeps it inside its own session file saves
    // it: Turtle text (named by the file's URI) that names the plug-in's
    // files by their absolute paths, written to file.
    bool saveText(const std::filesystem::path& file)
    {
        LilvState* state = lilv_state_new_from_instance(m_pPlugin, m_pInstance, m_urids.mapFeature(), nullptr,
                                                        nullptr, nullptr, nullptr, portValue, this,
                                                        LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        if (state == nullptr)
            return false;
        const std::string uri = "file://" + file.string();
        char* turtle = lilv_state_to_string(m_pWorld, m_urids.mapFeature(), m_urids.unmapFeature(), state,
                                            uri.c_str(), nullptr);
        lilv_state_free(state);
        if (turtle == nullptr)
            return false;
        // lilv declares none of the prefixes it uses.
        std::ofstream(file, std::ios::binary)
            << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
            << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
            << "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
            << turtle;
        lilv_free(turtle);
        return true;
    }

    bool restore(const std::filesystem::path& stateFile)
    {
        LilvState* state = lilv_state_new_from_file(m_pWorld, m_urids.mapFeature(), nullptr, stateFile.c_str());
        if (state == nullptr)
            return false;
        lilv_state_restore(state, m_pInstance, setPortValue, this, 0, nullptr);
        lilv_state_free(state);
        return true;
    }

    // A preset of the bundle (a factory preset's URI) as a host loads it:
    // its port values into the host's ports, its state into the instance.
    bool restorePreset(const std::string& uri)
    {
        LilvNode* node = lilv_new_uri(m_pWorld, uri.c_str());
        lilv_world_load_resource(m_pWorld, node);
        LilvState* state = lilv_state_new_from_world(m_pWorld, m_urids.mapFeature(), node);
        lilv_node_free(node);
        if (state == nullptr)
            return false;
        lilv_state_restore(state, m_pInstance, setPortValue, this, 0, nullptr);
        lilv_state_free(state);
        return true;
    }

    // The control's default, the host's value of it now, and the value of
    // the parameter it acts on (the plug-in's control-state extension; NaN
    // for no such control).
    float defaultOf(const std::string& key) const { return find(key) != nullptr ? find(key)->defaultValue : NAN; }
    float valueOf(const std::string& key) const { return find(key) != nullptr ? find(key)->value : NAN; }
    float parameterOf(const std::string& key) const
    {
        uint32_t index = 0;
        const QZ::HOSTLIB::ControlStateInterface* controls = controlState(key, index);
        return controls != nullptr ? controls->getValue(lilv_instance_get_handle(m_pInstance), index) : NAN;
    }
    // Whether the control acts on a parameter of the instance's rack.
    bool isConnected(const std::string& key) const
    {
        uint32_t index = 0;
        const QZ::HOSTLIB::ControlStateInterface* controls = controlState(key, index);
        return controls != nullptr && controls->isConnected(lilv_instance_get_handle(m_pInstance), index) != 0;
    }

    // What the plug-in wrote to the host's log so far (URIs are unmapped
    // here, on the host's own thread, which alone maps them).
    std::vector<LogLine> logged() const
    {
        const std::lock_guard<std::mutex> lock(m_logLock);
        std::vector<LogLine> lines;
        for (const auto& [type, text] : m_logged) {
            const char* uri = m_urids.unmap(type);
            lines.push_back({uri != nullptr ? uri : "", text});
        }
        return lines;
    }

private:
    struct Control {
        uint32_t index = 0;
        std::string symbol;
        std::string name;
        float defaultValue = 0.0f;
        float value = 0.0f;
    };

    const Control* find(const std::string& key) const
    {
        for (const Control& c : m_controls)
            if (c.name == key || c.symbol == key)
                return &c;
        return nullptr;
    }

    // The control-state extension and the control's index there (the port
    // after the events port is 0); null for none.
    const QZ::HOSTLIB::ControlStateInterface* controlState(const std::string& key, uint32_t& index) const
    {
        const Control* c = find(key);
        if (c == nullptr || m_uEventPort == UINT32_MAX || c->index <= m_uEventPort)
            return nullptr;
        index = c->index - m_uEventPort - 1;
        return static_cast<const QZ::HOSTLIB::ControlStateInterface*>(
            lilv_instance_get_extension_data(m_pInstance, QZ::HOSTLIB::kControlStateURI));
    }

    void findPorts()
    {
        LilvNode* audio = lilv_new_uri(m_pWorld, LV2_CORE__AudioPort);
        LilvNode* control = lilv_new_uri(m_pWorld, LV2_CORE__ControlPort);
        LilvNode* input = lilv_new_uri(m_pWorld, LV2_CORE__InputPort);
        LilvNode* atom = lilv_new_uri(m_pWorld, LV2_ATOM__AtomPort);
        LilvNode* freeWheeling = lilv_new_uri(m_pWorld, LV2_CORE__freeWheeling);
        const LilvPort* freeWheel = lilv_plugin_get_port_by_designation(m_pPlugin, input, freeWheeling);
        for (uint32_t i = 0; i < lilv_plugin_get_num_ports(m_pPlugin); ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(m_pPlugin, i);
            const bool isInput = lilv_port_is_a(m_pPlugin, port, input);
            if (lilv_port_is_a(m_pPlugin, port, audio)) {
                (isInput ? m_inputs : m_outputs).push_back(i);
            } else if (lilv_port_is_a(m_pPlugin, port, atom) && isInput) {
                m_uEventPort = i;
            } else if (lilv_port_is_a(m_pPlugin, port, control)) {
                Control c;
                c.index = i;
                c.symbol = lilv_node_as_string(lilv_port_get_symbol(m_pPlugin, port));
                LilvNode* name = lilv_port_get_name(m_pPlugin, port);
                c.name = name != nullptr ? lilv_node_as_string(name) : "";
                lilv_node_free(name);
                LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
                lilv_port_get_range(m_pPlugin, port, &def, &min, &max);
                c.defaultValue = def != nullptr ? lilv_node_as_float(def) : 0.0f;
                c.value = port == freeWheel ? 1.0f : c.defaultValue;
                lilv_node_free(def);
                lilv_node_free(min);
                lilv_node_free(max);
                m_controls.push_back(c);
            }
        }
        for (LilvNode* node : {audio, control, input, atom, freeWheeling})
            lilv_node_free(node);
    }

    void emptySequence()
    {
        LV2_Atom_Forge forge;
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_init(&forge, m_urids.mapFeature());
        lv2_atom_forge_set_buffer(&forge, m_sequence.data(), m_sequence.size());
        lv2_atom_forge_sequence_head(&forge, &frame, 0);
    }

    // A new file of the instance in the scratch folder.
    static char* makePath(LV2_State_Make_Path_Handle handle, const char* path)
    {
        const std::filesystem::path full = *static_cast<const std::filesystem::path*>(handle) / path;
        std::error_code ignored;
        std::filesystem::create_directories(full.parent_path(), ignored);
        return ::strdup(full.c_str());
    }

    static int logPrintf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        const int written = logVprintf(handle, type, format, args);
        va_end(args);
        return written;
    }

    static int logVprintf(LV2_Log_Handle handle, LV2_URID type, const char* format, va_list args)
    {
        auto* host = static_cast<SessionHost*>(handle);
        va_list copy;
        va_copy(copy, args);
        const int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (length < 0)
            return length;
        std::string text(size_t(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(size_t(length));
        const std::lock_guard<std::mutex> lock(host->m_logLock);
        host->m_logged.push_back({type, text});
        return length;
    }

    static const void* portValue(const char* symbol, void* self, uint32_t* size, uint32_t* type)
    {
        auto* host = static_cast<SessionHost*>(self);
        for (const Control& c : host->m_controls)
            if (c.symbol == symbol) {
                *size = sizeof(float);
                *type = host->m_urids.map(LV2_ATOM__Float);
                return &c.value;
            }
        return nullptr;
    }

    static void setPortValue(const char* symbol, void* self, const void* value, uint32_t size, uint32_t)
    {
        auto* host = static_cast<SessionHost*>(self);
        for (Control& c : host->m_controls)
            if (c.symbol == symbol && size == sizeof(float))
                std::memcpy(&c.value, value, sizeof(float));
    }

    std::filesystem::path m_scratch;
    LV2_State_Make_Path m_makePath{&m_scratch, &makePath};
    LV2_Log_Log m_log{this, &logPrintf, &logVprintf};
    mutable std::mutex m_logLock;
    std::vector<std::pair<LV2_URID, std::string>> m_logged;
    korvane_render::UridMap m_urids;
    LilvWorld* m_pWorld = nullptr;
    const LilvPlugin* m_pPlugin = nullptr;
    LilvInstance* m_pInstance = nullptr;
    std::vector<Control> m_controls;
    std::vector<uint32_t> m_inputs;
    std::vector<uint32_t> m_outputs;
    uint32_t m_uEventPort = UINT32_MAX;
    std::vector<uint8_t> m_sequence = std::vector<uint8_t>(1 << 12);
};

} // namespace lv2_test
