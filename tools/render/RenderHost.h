// A minimal LV2 host over lilv: finds the Korvane bundle, instantiates one of
// its plug-ins, connects audio, the atom input and every control port, sends
// MIDI and transport, sets controls by symbol, and saves and restores state.
// korvane-render is built on it, and so are the tests that play host.
#pragma once

#include "plugin/KorvaneProgramState.h"

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QZ::HOSTLIB {
struct ControlStateInterface;
}

namespace korvane_render {

// URIDs of a host: every URI gets the next number.
class UridMap {
public:
    UridMap();
    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid) const;
    LV2_URID_Map* mapFeature() { return &m_map; }
    LV2_URID_Unmap* unmapFeature() { return &m_unmap; }

private:
    std::vector<std::string> m_uris;
    LV2_URID_Map m_map;
    LV2_URID_Unmap m_unmap;
};

struct ControlPort {
    uint32_t index = 0;
    std::string symbol;
    std::string name;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    float value = 0.0f;
};

// The transport a host sends as time:Position.
struct Transport {
    double beatsPerMinute = 120.0;
    double beatsPerBar = 4.0;
    int32_t beatUnit = 4;
    int64_t bar = 0;
    double barBeat = 0.0;
    double speed = 1.0;
};

class RenderHost {
public:
    static constexpr const char* kStereoURI = "urn:quazar:korvane2:qzSS";
    static constexpr const char* kMonoURI = "urn:quazar:korvane2:qzMS";

    RenderHost();
    ~RenderHost();
    RenderHost(const RenderHost&) = delete;
    RenderHost& operator=(const RenderHost&) = delete;

    // Loads every bundle on the LV2 path (LV2_PATH, else the standard
    // folders), then instantiates the plug-in. False with a message when the
    // plug-in is not found or does not instantiate.
    bool load(const std::string& uri, double sampleRate, uint32_t maxBlock, std::string& error);
    // The two steps of load: finding the plug-in and its ports (controls can
    // be set from then on), and starting it.
    bool discover(const std::string& uri, std::string& error);
    bool instantiate(double sampleRate, uint32_t maxBlock, std::string& error);

    uint32_t getNumInputs() const { return uint32_t(m_inputPorts.size()); }
    uint32_t getNumOutputs() const { return uint32_t(m_outputPorts.size()); }
    const std::vector<ControlPort>& getControls() const { return m_controls; }
    // The control of a symbol or a name; -1 with a message for an unknown
    // control or a name several controls share.
    int findControl(const std::string& key, std::string& error) const;
    // The control a value for it may be given to: findControl's answer, -1
    // with a message also for a value outside the control's range.
    int checkControl(const std::string& key, float value, std::string& error) const;
    // By symbol or by name; false with a message for an unknown or
    // ambiguous control or a value outside its range.
    bool setControl(const std::string& key, float value, std::string& error);
    bool setControlByIndex(size_t control, float value);
    // Whether a control acts on a parameter of the running instance (the
    // plug-in's own answer; true when it gives none).
    bool isControlConnected(size_t control) const;
    // The plug-in takes the control's value at the next run even when it is
    // the value it saw last (the control's default before the first run).
    bool insistOnControl(size_t control);

    // The plug-in's freewheeling flag (a host that renders faster than real
    // time sets it); false when the plug-in has no such port.
    bool hasFreeWheeling() const { return m_uFreeWheelPort != UINT32_MAX; }
    void setFreeWheeling(bool on) { m_fFreeWheel = on ? 1.0f : 0.0f; }
    // The plug-in's enabled switch (the host's bypass); on unless set off.
    bool hasEnabled() const { return m_uEnabledPort != UINT32_MAX; }
    void setEnabled(bool on) { m_fEnabled = on ? 1.0f : 0.0f; }

    // Queued for the next block: MIDI at a frame offset, a transport change
    // at offset 0.
    void addMidi(int64_t frame, const std::vector<uint8_t>& bytes);
    void setTransport(const Transport& transport);

    // One block; the channel pointers of the plug-in's inputs and outputs.
    void run(const float* const* inputs, float* const* outputs, uint32_t frames);

    // The plug-in's state (its settings chunk and its control values) as
    // Turtle text, and back. False with a message when the text is no state
    // or the plug-in refused it (its controls then keep their values).
    // A state saved into a file is named by the file's URI, which is what
    // lilv's file loader looks for.
    static constexpr const char* kStateURI = "urn:quazar:korvane2:state";
    bool saveState(std::string& text, std::string& error, const std::string& uri = kStateURI);
    bool restoreState(const std::string& text, std::string& error);

    // The program changes the plug-in has carried out and how many of them
    // loaded a preset (its program-state extension); false when it reports
    // none (no such extension, or no preset manager).
    bool getProgramChanges(uint32_t& done, uint32_t& loaded) const;
    // Whether the plug-in's bank list holds a bank at MIDI bank number bank
    // (true when it does not say).
    bool hasBank(uint32_t bank) const;
    // Whether a program change to program would find a preset in the
    // selected bank's slot (true when the plug-in does not say).
    bool hasPreset(uint32_t program) const;
    // Whether the plug-in's own threads still work for a request (its
    // program-state extension's work-in-progress entry); false for a bundle
    // without the entry, which cannot tell.
    bool isWorkInProgress() const;

    LilvInstance* getInstance() const { return m_pInstance; }
    // The host's URID of a URI (what the plug-in's state is typed by).
    LV2_URID mapUri(const char* uri) { return m_urids.map(uri); }

private:
    static void setPortValue(const char* symbol, void* userData, const void* value, uint32_t size, uint32_t type);
    static const void* getPortValue(const char* symbol, void* userData, uint32_t* size, uint32_t* type);
    void resetSequence();
    // The index of the plug-in's port with the designation; UINT32_MAX when
    // it has none.
    uint32_t designatedPort(const LilvNode* direction, const char* designation) const;
    // The plug-in's program-state extension as asked for by uri (the work
    // entry's own URI for getWorkInProgress); null when it has none.
    const KorvaneProgramStateInterface* programState(const char* uri = KORVANE_PROGRAM_STATE_URI) const;
    // The plug-in's control-state extension; null when it has none.
    const QZ::HOSTLIB::ControlStateInterface* controlState() const;

    UridMap m_urids;
    LilvWorld* m_pWorld = nullptr;
    const LilvPlugin* m_pPlugin = nullptr;
    LilvInstance* m_pInstance = nullptr;
    std::vector<uint32_t> m_inputPorts;
    std::vector<uint32_t> m_outputPorts;
    uint32_t m_uEventPort = UINT32_MAX;
    uint32_t m_uFreeWheelPort = UINT32_MAX;
    float m_fFreeWheel = 0.0f;
    uint32_t m_uEnabledPort = UINT32_MAX;
    float m_fEnabled = 1.0f; // the host never bypasses the plug-in
    std::vector<ControlPort> m_controls;
    std::vector<uint8_t> m_sequence;
    LV2_Atom_Forge m_forge;
    LV2_Atom_Forge_Frame m_sequenceFrame;
    LV2_URID m_midiEvent = 0;
    LV2_URID m_floatType = 0;
    std::vector<float> m_silence;
};

// Loads every bundle on the LV2 path into world, the relative entries of
// LV2_PATH taken from the working folder.
void loadAllBundles(LilvWorld* world);

} // namespace korvane_render
