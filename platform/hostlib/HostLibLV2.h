// The small host library the plug-in's host adaptor is written against,
// implemented over LV2's C API. It owns the LV2 entry points: it publishes one
// plug-in URI per effect type, creates one process per instance through the
// factory the adaptor registers, connects the ports, turns the atom input
// (MIDI and time:Position) into buffered MIDI packets and the host's
// transport, turns control-port changes into control values at the start of
// a block, and saves and restores the settings chunk through the LV2 state
// extension as one atom:Chunk. Nothing the plug-in throws reaches the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LV2_Descriptor;

namespace QZ::HOSTLIB {

class HostLog;
class SessionPaths;

// The bundle's URIs.
inline constexpr const char* kPluginURIBase = "urn:quazar:korvane2:";
inline constexpr const char* kChunkPropertyURI = "urn:quazar:korvane2:settings-chunk";

// Channel counts of the stem formats the library knows (-1: unknown).
int32_t channelsOfStemFormat(int32_t stemFormat);

// Control values: the host carries a control as a signed 32-bit value over
// the whole range; normalised values are 0..1.
int32_t doubleToLongControl(double normalised);
double longControlToExt(int32_t value);

// One effect type: one plug-in URI.
struct EffectType {
    uint32_t typeID = 0;    // four-character code, also the URI's last part
    int32_t inputStem = 1;  // stem formats: 0 mono, 1 stereo, ...
    int32_t outputStem = 1;
    std::string uri;
};

// Buffered MIDI of one block: 16-byte packets, the sample offset in the
// first word and the MIDI bytes from byte 8 on.
struct MidiPacket {
    uint32_t offset = 0;
    uint32_t reserved = 0;
    uint8_t bytes[8] = {};
};

class MidiNode {
public:
    static constexpr uint32_t kCapacity = 512;
    const MidiPacket* getBuffer() const { return m_packets; }
    uint32_t getCount() const { return m_uCount; }
    void clear() { m_uCount = 0; }
    // False (and the packet dropped) when the block's buffer is full.
    bool add(uint32_t offset, const uint8_t* bytes, uint32_t size);
    // The plug-in took this block's packets (it rendered the block).
    void markTaken() { m_bTaken = true; }
    // Starts the next block's intake. Packets the plug-in took are gone;
    // those of a block it could not render (another thread held it for a
    // rate change or a teardown) stay, at the new block's start, so a
    // program change or a note in that block is not lost.
    void beginBlock();

private:
    MidiPacket m_packets[kCapacity];
    uint32_t m_uCount = 0;
    bool m_bTaken = false;
};

// The host's transport at the start of a block. Song positions are host
// ticks: 960000 per quarter note.
struct HostTransport {
    static constexpr int64_t kTicksPerQuarter = 960000;
    // The largest number of beats to a bar and beat unit taken from a host.
    static constexpr int32_t kMaxMeterPart = 256;
    double tempo = 120.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    int64_t songTicks = 0;
    bool playing = false;
    bool cycleActive = false;
    int64_t cycleStartTicks = 0;
    int64_t cycleEndTicks = 0;
};

// The control inputs after the host controls: the host's freewheeling flag
// (lv2:freeWheeling, nonzero while it renders faster than real time), then
// the whole rack's switch (lv2:enabled, 0 bypasses the rack).
inline constexpr const char* kFreeWheelSymbol = "freewheel";
inline constexpr const char* kEnabledSymbol = "enabled";

// The plug-in's own extension (extension_data) for hosts that ask whether a
// host control acts on anything: a control's slot may have no parameter in
// the instance's rack (its component is not in it).
inline constexpr const char* kControlStateURI = "urn:quazar:korvane2:control-state";
struct ControlStateInterface {
    // 1 when host control index (0-based, the port after the events port
    // is 0) acts on a parameter of the instance, 0 when it acts on nothing.
    int32_t (*isConnected)(void* instance, uint32_t index);
    // The instance takes control index's port value at its next run even
    // when it equals the value it saw last (before the first run: the
    // control's default), for a host that sets a control on purpose over a
    // restored state whose rack holds another value. Never during run.
    void (*takeValue)(void* instance, uint32_t index);
    // The normalised value of the parameter host control index acts on now;
    // for a control that acts on nothing, the control's own value. Never
    // during run.
    float (*getValue)(void* instance, uint32_t index);
};

// Control descriptions for the Turtle generator.
struct ControlDescription {
    uint32_t index = 0;     // control c = index + 1
    std::string name;
    std::string units;
    // The component the control's parameter belongs to; empty for none.
    std::string group;
    // Normalised: what the control holds in a fresh instance (the default
    // rack's value of its parameter, else the parameter's default).
    double defaultValue = 0.5;
    int32_t numSteps = 0;
    bool discrete = false;
    // For a discrete control of at most kMaxStepLabels steps: the display
    // text of its parameter (of a sample component when its component is
    // not in the rack) at each step k, the value k / (numSteps - 1).
    std::vector<std::string> stepLabels;
    // The steps are all the parameter's values: its text changes from each
    // step to the next and only there.
    bool stepsAreChoices = false;
    // A control of two states: eSwitch keeps the state it is given, eButton
    // acts once each time it goes on (the host sets it back).
    enum eTwoState : int32_t { eNotTwoState = 0, eSwitch = 1, eButton = 2 };
    eTwoState twoState = eNotTwoState;
    static constexpr int32_t kMaxStepLabels = 64;
};

// What the library calls in the plug-in; the host adaptor implements it.
class Process {
public:
    virtual ~Process() = default;
    // Once, after construction; false fails the instantiation.
    virtual bool effectInit(const EffectType& type, double sampleRate) = 0;
    virtual int32_t getNumControls() = 0;
    virtual ControlDescription describeControl(int32_t index) = 0;
    // Fills the step labels of the descriptions (ControlDescription).
    virtual void addStepLabels(std::vector<ControlDescription>& controls) = 0;
    // Control c (1-based) got a new value from the host.
    virtual void updateControlValue(int32_t control, int32_t value) = 0;
    // The host activated the instance (again, after a deactivation): what
    // the instance heard before must not sound after. Never during a block.
    virtual void activate() = 0;
    // The host renders faster than real time (offline, true) or in real
    // time; called on the audio thread before the block it applies to.
    virtual void setOffline(bool offline) = 0;
    // Whether host control index (0-based) acts on a parameter now.
    virtual bool isControlConnected(int32_t index) = 0;
    // The normalised value of the parameter host control index acts on, or
    // the control's own value when it acts on none. Not on the audio thread.
    virtual double getControlValue(int32_t index) = 0;
    virtual void setMute(bool on) = 0;
    // While on, renderAudio carries input j mod I to output j and runs
    // nothing else.
    virtual void setBypass(bool on) = 0;
    // The audio thread's block: the channel buffers of the type's stem
    // formats, the block's MIDI and the host's transport.
    virtual void renderAudio(float** inputs, float** outputs, int32_t frames) = 0;
    // The settings chunk: a record of header and data, size field at byte 0.
    virtual int32_t getChunkSize() = 0;
    virtual bool getChunk(void* record, uint32_t capacity) = 0;
    virtual bool setChunk(const void* record, uint32_t length) = 0;

    // Filled by the library before every renderAudio.
    MidiNode* m_pMidiNode = nullptr;
    const HostTransport* m_pTransport = nullptr;
    // The host's session folder for this instance (SessionPaths.h) and its
    // log (HostLog.h), set before effectInit and kept for the instance's
    // life.
    const SessionPaths* m_pSessionPaths = nullptr;
    const HostLog* m_pHostLog = nullptr;
};

using ProcessFactory = Process* (*)();
// Called before the first instance of the process is made; false fails it.
using StartupHook = bool (*)();
using ShutdownHook = void (*)();

class HostLib {
public:
    // The sample rates an instance starts at (every kernel is tested across
    // them); instantiation at any other rate fails with a message.
    static constexpr double kMinSampleRate = 8000.0;
    static constexpr double kMaxSampleRate = 768000.0;

    // The plug-in's registration, made while the bundle loads.
    static void setFactory(ProcessFactory factory, StartupHook startup, ShutdownHook shutdown);
    static void setEffectTypes(const std::vector<EffectType>& types);
    static const std::vector<EffectType>& getEffectTypes();
    // The LV2 descriptor of effect type index; null past the last.
    static const LV2_Descriptor* descriptor(uint32_t index);
    // For the build-time generator: starts up, creates one process of the
    // first type and reads its control descriptions. False when that fails.
    static bool describeControls(std::vector<ControlDescription>& out);
    // The process of an instance this library made (what LV2's instance
    // access hands a plug-in UI); null for null.
    static Process* processOf(void* instanceHandle);
    // The LV2 port of host control 0 of that instance (audio ports and the
    // event port come first).
    static uint32_t firstControlPort(void* instanceHandle);
};

} // namespace QZ::HOSTLIB
