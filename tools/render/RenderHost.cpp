/*
 * Runs one LV2 plug-in without a user interface: it finds the plug-in through lilv, connects its
 * ports, feeds it events and audio block by block, and saves or restores its state. load comes
 * first, because discover fills the port lists that instantiate then connects. For each block the
 * caller sets controls and adds transport and MIDI events, then calls run, which empties the event
 * sequence for the next block. m_controls is the shared centre: the plug-in reads its values in
 * place, and the setters and the state callbacks write to them. The list must therefore keep its
 * elements where they are once the instance exists.
 */
#include "tools/render/RenderHost.h"

#include "platform/hostlib/HostLibLV2.h"
#include "plugin/KorvaneProgramState.h"

#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace korvane_render {

namespace {

// 65536 bytes hold the sequence header and all events of one block, since run starts the buffer
// afresh.
constexpr size_t kSequenceBytes = 1 << 16;

// The handle is the UridMap itself, put there by its constructor, so these two plain functions can
// reach the member functions.
LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<UridMap*>(handle)->map(uri);
}

const char* unmapUrid(LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    return static_cast<UridMap*>(handle)->unmap(urid);
}

// LV2_PATH with its relative entries made absolute against the working
// folder (lilv fails on a relative bundle path, and some versions crash);
// entries lilv expands itself (~ and $VARIABLE) are left to it. Empty when
// LV2_PATH is not set.
std::string absoluteLv2Path()
{
    const char* path = std::getenv("LV2_PATH");
    if (path == nullptr)
        return {};
    std::string absolute;
    std::string_view rest(path);
    while (true) {
        // Without a further colon, substr takes the rest of the text and the loop ends after this
        // entry. In the folder /work, "lv2:/usr/lib/lv2" becomes "/work/lv2:/usr/lib/lv2".
        const size_t colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        if (!absolute.empty())
            absolute += ':';
        const bool keep = entry.empty() || entry.front() == '/' || entry.front() == '~' || entry.front() == '$';
        std::error_code error;
        const std::filesystem::path made = keep ? std::filesystem::path() : std::filesystem::absolute(entry, error);
        // If the path cannot be made absolute, the entry goes in as it was given.
        absolute += keep || error ? std::string(entry) : made.string();
        if (colon == std::string_view::npos)
            return absolute;
        rest.remove_prefix(colon + 1);
    }
}

// Copies the text, so the result outlives the node; a null node gives an empty string.
std::string nodeText(const LilvNode* node)
{
    return node != nullptr ? lilv_node_as_string(node) : "";
}

// The prefixes a saved state uses.
const char* const kStatePrefixes[] = {
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n",
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n",
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n",
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n",
};

// Enough digits to tell a value from the nearest limit.
std::string numberText(double value)
{
    // Nine significant digits tell any two floats apart: the float just above 1 prints as
    // 1.00000012, where six digits would show 1 and make a range error look absurd.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The plug-in's answer to a restore: lilv does not pass it on, so the
// restore goes through a copy of the instance whose state interface notes
// it. One restore at a time per thread.
thread_local const LV2_State_Interface* t_pPluginState = nullptr;
// These are thread-local variables because extension_data receives only a URI and restore only the
// plug-in's own handle, which leaves no argument to carry the host through.
thread_local LV2_State_Status t_restoreStatus = LV2_STATE_SUCCESS;

// Stands in for the plug-in's restore: it passes every argument on unchanged and keeps the answer
// for restoreState. t_pPluginState must be set before lilv calls it.
LV2_State_Status noteRestore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                             uint32_t flags, const LV2_Feature* const* features)
{
    t_restoreStatus = t_pPluginState->restore(instance, retrieve, handle, flags, features);
    return t_restoreStatus;
}

// Replaces the descriptor's extension_data during a restore only. Every other URI gets null, and
// the save entry is null too, so the copied instance is of no use for anything else.
const void* notingExtensionData(const char* uri)
{
    static const LV2_State_Interface noting = {nullptr, noteRestore};
    return std::strcmp(uri, LV2_STATE__interface) == 0 ? &noting : nullptr;
}

} // namespace

// Both features carry this object's address, so they are valid only while the map stays where it
// was built.
UridMap::UridMap() : m_map{this, mapUri}, m_unmap{this, unmapUrid} {}

// An id is the position in the list plus one, because LV2 reserves 0 for "no id". The first URI
// gets 1, and unmap(1) reads element 0. Entries are not removed or reordered here, so an id keeps
// its meaning, and mapping the same URI again gives the same id.
LV2_URID UridMap::map(const char* uri)
{
    auto found = std::find(m_uris.begin(), m_uris.end(), uri);
    if (found != m_uris.end())
        return LV2_URID(found - m_uris.begin() + 1);
    m_uris.emplace_back(uri);
    return LV2_URID(m_uris.size());
}

// Null for 0 and for ids not handed out yet.
const char* UridMap::unmap(LV2_URID urid) const
{
    return urid >= 1 && urid <= m_uris.size() ? m_uris[urid - 1].c_str() : nullptr;
}

RenderHost::RenderHost() : m_sequence(kSequenceBytes)
{
    m_midiEvent = m_urids.map(LV2_MIDI__MidiEvent);
    m_floatType = m_urids.map(LV2_ATOM__Float);
    lv2_atom_forge_init(&m_forge, m_urids.mapFeature());
}

// The instance goes before the world, because the plug-in description it was made from belongs to
// the world. The null checks cover a load that failed halfway.
RenderHost::~RenderHost()
{
    // An instance is active from its start on (instantiate).
    if (m_pInstance != nullptr) {
        lilv_instance_deactivate(m_pInstance);
        lilv_instance_free(m_pInstance);
    }
    if (m_pWorld != nullptr)
        lilv_world_free(m_pWorld);
}

// instantiate runs only after discover has found the plug-in, since it uses m_pPlugin unchecked.
bool RenderHost::load(const std::string& uri, double sampleRate, uint32_t maxBlock, std::string& error)
{
    return discover(uri, error) && instantiate(sampleRate, maxBlock, error);
}

// Sorts the plug-in's ports into audio inputs, audio outputs, one event input and the controls, in
// port order. The position in m_controls is the control number used by the other methods; it
// differs from the port index as soon as another kind of port comes first. With audio on ports 0
// and 1, a control on port 2 is control 0.
bool RenderHost::discover(const std::string& uri, std::string& error)
{
    m_pWorld = lilv_world_new();
    loadAllBundles(m_pWorld);
    LilvNode* uriNode = lilv_new_uri(m_pWorld, uri.c_str());
    m_pPlugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(m_pWorld), uriNode);
    lilv_node_free(uriNode);
    if (m_pPlugin == nullptr) {
        error = "the plug-in " + uri + " is not installed (is korvane.lv2 on the LV2 path?)";
        return false;
    }
    LilvNode* audio = lilv_new_uri(m_pWorld, LV2_CORE__AudioPort);
    LilvNode* control = lilv_new_uri(m_pWorld, LV2_CORE__ControlPort);
    LilvNode* input = lilv_new_uri(m_pWorld, LV2_CORE__InputPort);
    LilvNode* atomPort = lilv_new_uri(m_pWorld, LV2_ATOM__AtomPort);
    // The freewheeling and enabled switches are the host's own, not the
    // plug-in's controls: the render host holds them itself.
    m_uFreeWheelPort = designatedPort(input, LV2_CORE__freeWheeling);
    // Both lookups must come before the loop, which compares each control input with them to leave
    // them out.
    m_uEnabledPort = designatedPort(input, LV2_CORE__enabled);
    const uint32_t ports = lilv_plugin_get_num_ports(m_pPlugin);
    m_controls.reserve(ports);
    for (uint32_t i = 0; i < ports; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(m_pPlugin, i);
        const bool isInput = lilv_port_is_a(m_pPlugin, port, input);
        // The direction decides the list, so the n-th buffer given to run belongs to the n-th
        // audio port of that direction.
        if (lilv_port_is_a(m_pPlugin, port, audio)) {
            (isInput ? m_inputPorts : m_outputPorts).push_back(i);
        } else if (lilv_port_is_a(m_pPlugin, port, atomPort) && isInput) {
            m_uEventPort = i;
        } else if (lilv_port_is_a(m_pPlugin, port, control) && isInput && i != m_uFreeWheelPort &&
                   i != m_uEnabledPort) {
            ControlPort c;
            c.index = i;
            c.symbol = nodeText(lilv_port_get_symbol(m_pPlugin, port));
            // The name is a new node that must be freed, while the symbol above remains lilv's
            // own.
            LilvNode* name = lilv_port_get_name(m_pPlugin, port);
            c.name = nodeText(name);
            lilv_node_free(name);
            LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
            lilv_port_get_range(m_pPlugin, port, &def, &min, &max);
            // A port without a declared range gets 0 as default and 0 .. 1 as limits, which
            // checkControl then enforces.
            c.defaultValue = def ? lilv_node_as_float(def) : 0.0f;
            c.minimum = min ? lilv_node_as_float(min) : 0.0f;
            c.maximum = max ? lilv_node_as_float(max) : 1.0f;
            lilv_node_free(def);
            lilv_node_free(min);
            lilv_node_free(max);
            // Starting at the default lets the plug-in run sensibly for controls the caller never
            // sets.
            c.value = c.defaultValue;
            m_controls.push_back(c);
        }
    }
    lilv_node_free(audio);
    lilv_node_free(control);
    lilv_node_free(input);
    lilv_node_free(atomPort);
    return true;
}

// UINT32_MAX means that there is no such port. It cannot equal a real index, so the comparisons in
// discover simply fail, and instantiate skips the connection.
uint32_t RenderHost::designatedPort(const LilvNode* direction, const char* designation) const
{
    LilvNode* node = lilv_new_uri(m_pWorld, designation);
    const LilvPort* port = lilv_plugin_get_port_by_designation(m_pPlugin, direction, node);
    lilv_node_free(node);
    return port != nullptr ? lilv_port_get_index(m_pPlugin, port) : UINT32_MAX;
}

// Starts the plug-in and connects everything whose address stays fixed; the audio ports wait for
// run, as their buffers can differ from block to block.
bool RenderHost::instantiate(double sampleRate, uint32_t maxBlock, std::string& error)
{
    const LV2_Feature mapFeature = {LV2_URID__map, m_urids.mapFeature()};
    const LV2_Feature unmapFeature = {LV2_URID__unmap, m_urids.unmapFeature()};
    // LV2 finds the end of the feature list by its null entry.
    const LV2_Feature* features[] = {&mapFeature, &unmapFeature, nullptr};
    m_pInstance = lilv_plugin_instantiate(m_pPlugin, sampleRate, features);
    if (m_pInstance == nullptr) {
        error = std::string("the plug-in ") + lilv_node_as_uri(lilv_plugin_get_uri(m_pPlugin)) + " did not start";
        return false;
    }
    // One block of zeros stands in for all inputs when run gets none, so such a run must not
    // exceed maxBlock frames.
    m_silence.assign(maxBlock, 0.0f);
    // The plug-in keeps the address of each value, so setting a control is a plain write that it
    // sees at its next run. Adding or removing controls after this point would leave it reading
    // freed memory.
    for (ControlPort& c : m_controls)
        lilv_instance_connect_port(m_pInstance, c.index, &c.value);
    if (m_uEventPort != UINT32_MAX)
        lilv_instance_connect_port(m_pInstance, m_uEventPort, m_sequence.data());
    if (m_uFreeWheelPort != UINT32_MAX)
        lilv_instance_connect_port(m_pInstance, m_uFreeWheelPort, &m_fFreeWheel);
    if (m_uEnabledPort != UINT32_MAX)
        lilv_instance_connect_port(m_pInstance, m_uEnabledPort, &m_fEnabled);
    // The event port needs a valid, empty sequence before the first run.
    resetSequence();
    lilv_instance_activate(m_pInstance);
    return true;
}

// Returns the position in m_controls, or -1 with a message. A matching symbol wins at once, even
// over an earlier control whose name is the same text; names count only when no symbol matches,
// and then only if exactly one control bears it.
int RenderHost::findControl(const std::string& key, std::string& error) const
{
    std::vector<size_t> named;
    for (size_t i = 0; i < m_controls.size(); ++i) {
        if (m_controls[i].symbol == key)
            return int(i);
        if (m_controls[i].name == key)
            named.push_back(i);
    }
    if (named.size() == 1)
        return int(named.front());
    if (named.empty()) {
        error = "there is no control named " + key;
        return -1;
    }
    // The message lists the symbols, which do tell the controls apart: two controls named Level
    // give "belongs to 2 controls (osc_level, sub_level)".
    error = "the name " + key + " is ambiguous: it belongs to " + std::to_string(named.size()) + " controls (";
    for (size_t i = 0; i < named.size(); ++i)
        error += (i == 0 ? "" : ", ") + m_controls[named[i]].symbol;
    error += "); give the control's symbol";
    return -1;
}

int RenderHost::checkControl(const std::string& key, float value, std::string& error) const
{
    const int found = findControl(key, error);
    if (found < 0)
        return -1;
    const ControlPort& c = m_controls[size_t(found)];
    // Written as a negated "inside" test so that NaN, which fails every comparison, is refused
    // too.
    if (!(value >= c.minimum && value <= c.maximum)) {
        error = "the value " + numberText(value) + " of " + key + " is outside " + numberText(c.minimum) + " .. " +
                numberText(c.maximum);
        return -1;
    }
    return found;
}

// Changes nothing when the key or the value is refused. Unlike this method, setControlByIndex
// checks only the position, not the range.
bool RenderHost::setControl(const std::string& key, float value, std::string& error)
{
    const int found = checkControl(key, value, error);
    return found >= 0 && setControlByIndex(size_t(found), value);
}

bool RenderHost::setControlByIndex(size_t control, float value)
{
    if (control >= m_controls.size())
        return false;
    m_controls[control].value = value;
    return true;
}

// Null before the instance exists and when the plug-in does not offer the interface; the callers
// must handle both as one case.
const QZ::HOSTLIB::ControlStateInterface* RenderHost::controlState() const
{
    return m_pInstance != nullptr ? static_cast<const QZ::HOSTLIB::ControlStateInterface*>(
                                        lilv_instance_get_extension_data(m_pInstance, QZ::HOSTLIB::kControlStateURI))
                                  : nullptr;
}

// A plug-in without the interface cannot say, so its controls count as connected. The number
// passed on is the position in m_controls, not the port index.
bool RenderHost::isControlConnected(size_t control) const
{
    const auto* controls = controlState();
    return controls == nullptr ||
           controls->isConnected(lilv_instance_get_handle(m_pInstance), uint32_t(control)) != 0;
}

// False means that nobody was asked: the interface is absent or the number is out of range.
bool RenderHost::insistOnControl(size_t control)
{
    const auto* controls = controlState();
    if (controls == nullptr || control >= m_controls.size())
        return false;
    controls->takeValue(lilv_instance_get_handle(m_pInstance), uint32_t(control));
    return true;
}

const KorvaneProgramStateInterface* RenderHost::programState(const char* uri) const
{
    return m_pInstance != nullptr
               ? static_cast<const KorvaneProgramStateInterface*>(lilv_instance_get_extension_data(m_pInstance, uri))
               : nullptr;
}

// done and loaded are to be used only when this returns true; without the interface they are not
// touched.
bool RenderHost::getProgramChanges(uint32_t& done, uint32_t& loaded) const
{
    const KorvaneProgramStateInterface* programs = programState();
    return programs != nullptr && programs->getProgramChanges(lilv_instance_get_handle(m_pInstance), &done, &loaded) != 0;
}

bool RenderHost::isWorkInProgress() const
{
    // Work has its own URI, so a plug-in may answer the other program questions and not this one;
    // it then counts as idle.
    const KorvaneProgramStateInterface* programs = programState(KORVANE_PROGRAM_STATE_WORK_URI);
    return programs != nullptr && programs->getWorkInProgress(lilv_instance_get_handle(m_pInstance)) != 0;
}

// Without the interface the answer is yes, so a plug-in that cannot be asked is not reported as
// lacking the bank. hasPreset follows the same rule.
bool RenderHost::hasBank(uint32_t bank) const
{
    const KorvaneProgramStateInterface* programs = programState();
    return programs == nullptr || programs->hasBank(lilv_instance_get_handle(m_pInstance), bank) != 0;
}

bool RenderHost::hasPreset(uint32_t program) const
{
    const KorvaneProgramStateInterface* programs = programState();
    // Only the return value matters here; the tiny buffer just gives the call somewhere to write.
    char name[2];
    return programs == nullptr ||
           programs->getPresetName(lilv_instance_get_handle(m_pInstance), program, name, sizeof name) != 0;
}

// Setting the buffer also drops the forge's stack of open containers, so the sequence frame left
// open by the previous block needs no pop. The new head stays open, and each event written
// afterwards adds to its size.
void RenderHost::resetSequence()
{
    lv2_atom_forge_set_buffer(&m_forge, m_sequence.data(), m_sequence.size());
    lv2_atom_forge_sequence_head(&m_forge, &m_sequenceFrame, 0);
}

// LV2 wants the events of a sequence in time order, and nothing is sorted here: the caller adds
// them by rising frame, counted from the start of the block.
void RenderHost::addMidi(int64_t frame, const std::vector<uint8_t>& bytes)
{
    // An event is its time stamp, then the atom header with size and type, then the bytes; the
    // write also pads to the 8-byte boundary where the next event must start.
    lv2_atom_forge_frame_time(&m_forge, frame);
    lv2_atom_forge_atom(&m_forge, uint32_t(bytes.size()), m_midiEvent);
    lv2_atom_forge_write(&m_forge, bytes.data(), uint32_t(bytes.size()));
}

// Writes a time:Position object at frame 0, so it must be called before addMidi adds an event at a
// later frame of the same block.
void RenderHost::setTransport(const Transport& t)
{
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_frame_time(&m_forge, 0);
    lv2_atom_forge_object(&m_forge, &frame, 0, m_urids.map(LV2_TIME__Position));
    lv2_atom_forge_key(&m_forge, m_urids.map(LV2_TIME__bar));
    lv2_atom_forge_long(&m_forge, t.bar);
    lv2_atom_forge_key(&m_forge, m_urids.map(LV2_TIME__barBeat));
    lv2_atom_forge_float(&m_forge, float(t.barBeat));
    lv2_atom_forge_key(&m_forge, m_urids.map(LV2_TIME__beatsPerBar));
    lv2_atom_forge_float(&m_forge, float(t.beatsPerBar));
    lv2_atom_forge_key(&m_forge, m_urids.map(LV2_TIME__beatUnit));
    lv2_atom_forge_int(&m_forge, t.beatUnit);
    lv2_atom_forge_key(&m_forge, m_urids.map(LV2_TIME__beatsPerMinute));
    lv2_atom_forge_float(&m_forge, float(t.beatsPerMinute));
    lv2_atom_forge_key(&m_forge, m_urids.map(LV2_TIME__speed));
    lv2_atom_forge_float(&m_forge, float(t.speed));
    // Closes the object; otherwise the events that follow would be counted as part of it.
    lv2_atom_forge_pop(&m_forge, &frame);
}

// Processes one block. outputs needs one buffer for each audio output, and so does inputs for each
// audio input unless it is null, which means silence.
void RenderHost::run(const float* const* inputs, float* const* outputs, uint32_t frames)
{
    for (size_t c = 0; c < m_inputPorts.size(); ++c)
        lilv_instance_connect_port(m_pInstance, m_inputPorts[c],
                                   const_cast<float*>(inputs ? inputs[c] : m_silence.data()));
    for (size_t c = 0; c < m_outputPorts.size(); ++c)
        lilv_instance_connect_port(m_pInstance, m_outputPorts[c], outputs[c]);
    lilv_instance_run(m_pInstance, frames);
    // Cleared only after the run, as the plug-in reads the events from this same buffer; each
    // event is thus delivered once.
    resetSequence();
}

// lilv calls this for each port value while saveState collects the state. The pointer leads
// straight into m_controls, and a symbol not listed there, such as the enabled switch, gives null.
const void* RenderHost::getPortValue(const char* symbol, void* userData, uint32_t* size, uint32_t* type)
{
    auto* host = static_cast<RenderHost*>(userData);
    for (const ControlPort& c : host->m_controls) {
        if (c.symbol == symbol) {
            *size = sizeof(float);
            *type = host->m_floatType;
            return &c.value;
        }
    }
    return nullptr;
}

// The counterpart for restoring. A value is taken only if it is a float by both size and type,
// since its bytes are copied unconverted; unknown symbols are passed over.
void RenderHost::setPortValue(const char* symbol, void* userData, const void* value, uint32_t size, uint32_t type)
{
    auto* host = static_cast<RenderHost*>(userData);
    if (size != sizeof(float) || type != host->m_floatType)
        return;
    for (ControlPort& c : host->m_controls)
        if (c.symbol == symbol)
            std::memcpy(&c.value, value, sizeof(float));
}

// Collects the plug-in's own state and the control values into one Turtle text under the given
// URI. text is left alone until both lilv steps have succeeded.
bool RenderHost::saveState(std::string& text, std::string& error, const std::string& uri)
{
    LilvState* state = lilv_state_new_from_instance(m_pPlugin, m_pInstance, m_urids.mapFeature(), nullptr, nullptr,
                                                    nullptr, nullptr, getPortValue, this,
                                                    LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    if (state == nullptr) {
        error = "the plug-in gave no state";
        return false;
    }
    char* turtle = lilv_state_to_string(m_pWorld, m_urids.mapFeature(), m_urids.unmapFeature(), state,
                                        uri.c_str(), nullptr);
    lilv_state_free(state);
    if (turtle == nullptr) {
        error = "the state could not be written";
        return false;
    }
    // lilv writes the state without declaring its prefixes; a file must
    // declare them for lilv's (or any) Turtle reader to load it.
    text.clear();
    // A prefix is added only if lilv's text lacks that exact line, so none is declared twice.
    for (const char* prefix : kStatePrefixes)
        if (std::strstr(turtle, prefix) == nullptr)
            text += prefix;
    text += turtle;
    lilv_free(turtle);
    return true;
}

// Parses the text, then has lilv restore through a disguised copy of the instance, so that a
// refusal by the plug-in can be seen and undone on the host's side.
bool RenderHost::restoreState(const std::string& text, std::string& error)
{
    LilvState* state = lilv_state_new_from_string(m_pWorld, m_urids.mapFeature(), text.c_str());
    if (state == nullptr) {
        error = "it is not a plug-in state in Turtle";
        return false;
    }
    // Fetched from the real instance, because the copy made below answers with the noting
    // interface instead.
    t_pPluginState = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(m_pInstance, LV2_STATE__interface));
    if (t_pPluginState == nullptr) {
        lilv_state_free(state);
        error = "the plug-in keeps no state";
        return false;
    }
    LV2_Descriptor noting = *m_pInstance->lv2_descriptor;
    noting.extension_data = notingExtensionData;
    // A shallow copy: it shares the plug-in's handle, so the restore acts on the running instance,
    // while only the descriptor pointer differs. Both copies live on the stack, which suffices
    // because they are used only during the call below.
    LilvInstance instance = *m_pInstance;
    instance.lv2_descriptor = &noting;
    // Reset first, so a refusal from an earlier restore cannot be taken for the answer to this
    // one.
    t_restoreStatus = LV2_STATE_SUCCESS;
    // Control values are taken only from a state the plug-in accepted.
    const std::vector<ControlPort> before = m_controls;
    lilv_state_restore(state, &instance, setPortValue, this, 0, nullptr);
    lilv_state_free(state);
    if (t_restoreStatus != LV2_STATE_SUCCESS) {
        // setPortValue has already written to the controls during the call, so a refusal has to
        // put the old values back.
        m_controls = before;
        error = "the plug-in refused the state";
        return false;
    }
    return true;
}

// The option must be set before loading, since the load reads the path. Without LV2_PATH it is
// left unset and lilv uses its own default folders.
void loadAllBundles(LilvWorld* world)
{
    if (const std::string path = absoluteLv2Path(); !path.empty()) {
        LilvNode* pathNode = lilv_new_string(world, path.c_str());
        lilv_world_set_option(world, LILV_OPTION_LV2_PATH, pathNode);
        lilv_node_free(pathNode);
    }
    lilv_world_load_all(world);
}

} // namespace korvane_render
