// A host that keeps the plug-in's state in a session folder, as hosts that
// save through lilv do: lilv_state_new_from_instance with its folders (a
// scratch folder of the host's, and the session folder for copies, links
// and the files the plug-in makes while it saves), lilv_state_save into the
// session folder, and lilv_state_new_from_file and lilv_state_restore from
// the saved file; lilv hands the plug-in state:makePath and state:mapPath
// for both calls. It renders freewheeling, in blocks of 512.
#pragma once

#include "LV2TestKit.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace lv2_test {

class SessionHost {
public:
    static constexpr uint32_t kBlock = 512;

    SessionHost(double rate, const std::filesystem::path& scratch) : m_scratch(scratch)
    {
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
        const LV2_Feature* features[] = {&map, &unmap, nullptr};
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

    // A settings record as the plug-in stores it, through its state
    // interface.
    LV2_State_Status restoreRecord(const std::vector<uint8_t>& bytes)
    {
        const auto* state = static_cast<const LV2_State_Interface*>(
            lilv_instance_get_extension_data(m_pInstance, LV2_STATE__interface));
        LV2_Handle handle = lilv_instance_get_handle(m_pInstance);
        StoredChunk own;
        state->save(handle, storeChunk, &own, 0, nullptr); // learns the chunk's type
        StoredChunk record{bytes, own.type};
        return state->restore(handle, retrieveChunk, &record, 0, nullptr);
    }

    // By the control's name or symbol.
    void setControl(const std::string& key, float value)
    {
        for (Control& c : m_controls)
            if (c.name == key || c.symbol == key) {
                c.value = value;
                return;
            }
        ADD_FAILURE() << "no control " << key;
    }

    // The signal on every input; the left output.
    std::vector<float> run(const std::vector<float>& signal)
    {
        const auto frames = uint32_t(signal.size());
        std::vector<std::vector<float>> out(m_outputs.size(), std::vector<float>(frames, 0.0f));
        for (uint32_t done = 0; done < frames; done += kBlock) {
            for (uint32_t port : m_inputs)
                lilv_instance_connect_port(m_pInstance, port, const_cast<float*>(signal.data() + done));
            for (size_t c = 0; c < m_outputs.size(); ++c)
                lilv_instance_connect_port(m_pInstance, m_outputs[c], out[c].data() + done);
            emptySequence();
            lilv_instance_run(m_pInstance, std::min(kBlock, frames - done));
        }
        return out.empty() ? std::vector<float>() : out[0];
    }

    // The state into folder/state.ttl and the files lilv keeps beside it.
    bool save(const std::filesystem::path& folder)
    {
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(m_scratch);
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

    bool restore(const std::filesystem::path& stateFile)
    {
        LilvState* state = lilv_state_new_from_file(m_pWorld, m_urids.mapFeature(), nullptr, stateFile.c_str());
        if (state == nullptr)
            return false;
        lilv_state_restore(state, m_pInstance, setPortValue, this, 0, nullptr);
        lilv_state_free(state);
        return true;
    }

private:
    struct Control {
        uint32_t index = 0;
        std::string symbol;
        std::string name;
        float value = 0.0f;
    };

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
                c.value = port == freeWheel ? 1.0f : def != nullptr ? lilv_node_as_float(def) : 0.0f;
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
