// Host automation: publishes component parameters to the host as numbered
// automation slots. Slots belong to component types: at start-up every
// host-automatable parameter of every automatable type gets a fixed slot,
// numbered from sample components (all parameters a type had from the start
// first, then those added later, oldest addition first), so a parameter keeps
// its slot from one load to the next. After every rack compile the first
// component of each type in rack order whose parameters act on anything
// (Component::takesHostAutomation) is connected to its type's slots: a
// control the host sees connected is heard.
//
// It carries host values to the connected parameters (silently, so they are
// not echoed back), reports parameter changes, touch and release to the host,
// and answers the host's questions about a slot. The product subclass names
// the automatable types.
//
// The audio thread never waits for the connections: a host value that finds
// them busy (another thread holds the map) or being rebuilt (from the clear
// at the start of a rack compile to the end of its refresh) waits by slot,
// the newest value of a slot winning, and goes to its parameter at the start
// of the first block that finds them free again.
#pragma once

#include "ab/src/InstrumentTypes_AB.h"
#include "src/components/Framework/Conv_COMP.h"
#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/database/BiDirectionalMap_DB.h"
#include "src/database/ComponentsTable_DB.h"
#include "src/database/DatabaseOwner_DB.h"
#include "src/database/HostAutomationDBSlots_DB.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace QZ::AB {
class InterfaceBase;
}
namespace QZ::VANE::AUDIO {
class ABAutomationEvent;
}

namespace QZ::VANE::DB {

class HostAutomationDB : public DatabaseOwner, public COMP::HostAutomationLink {
public:
    // The number of slots the host addresses (0 to 549).
    static constexpr uint32_t kNumSlots = 550;
    static constexpr const char* kReserved = "<reserved>";

    using AutomatableParameter = HostAutomationDBSlots::AutomatableParameter;

    // While one lives, parameter changes are not reported to the host: the
    // program's own rebuilds (a new sample rate, "x2") set every parameter
    // again, and a host recording automation would record them as the
    // user's writes. Any thread; scopes nest.
    class Quiet {
    public:
        explicit Quiet(HostAutomationDB* automation);
        ~Quiet();
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        HostAutomationDB* m_pAutomation;
    };

    HostAutomationDB();
    ~HostAutomationDB() override;

    // ---- set-up and connections
    // Numbers every slot (takes the slot records of the instance's types)
    // and connects the rack; called once, when the database is set, before
    // the host asks anything.
    void setupHostAutomatableParameters();
    // Fills the list with one new sample component per automatable type, in
    // slot order (null for a type the registry does not know).
    virtual void createListOfAvailableComponents(std::list<COMP::Component*>& components) = 0;
    // Removes every connection, then marks the preset modified.
    virtual void clearHostAutomationConnections();
    // Connects the first component of each type in rack order that takes
    // host automation.
    virtual void refreshHostAutomationConnections();
    void setupHostAutomationConnections(COMP::Component* component);
    void removeConnectionsToTarget(COMP::ParameterBase* parameter);

    // ---- values between host and parameters
    // A host change: applied through the audio class's event handling when
    // the engine runs; a value that is not a number is refused.
    virtual void setParameterValue(uint32_t slot, float value, int32_t reserved1, int32_t reserved2);
    // Hands the event to the audio class's event handling, which brings it
    // back through the real-time control hub to doEvent.
    void processABEvent(const AUDIO::ABAutomationEvent& event);
    // Applies the value to the connected parameter without reporting it back;
    // while the connections are busy or being rebuilt the value waits.
    void doEvent(const AUDIO::ABAutomationEvent& event);
    // Applies the host values that wait, once the connections are free (the
    // audio class, at the start of every block that handles host events). A
    // value whose slot has no parameter after the rebuild is dropped.
    void applyWaitingHostValues();
    // Reports the parameter's change to the host only while the parameter
    // holds its slot's grab (a gesture of the user): a change the host, a
    // preset, a program change or the plug-in itself made is never echoed.
    void sendHostAutomationEvent(COMP::ParameterBase* parameter) override;
    // A user's edit of the parameter begins or ends. The host sees one grab
    // per slot and one release per grab: a second touch of a grabbed slot
    // and a release without an open grab send nothing. The release goes to
    // the slot the grab went to, also when the parameter has left it since.
    void onTouch(COMP::ParameterBase* parameter);
    void onUnTouch(COMP::ParameterBase* parameter);
    // An edit the user makes at once: a grab unless one is open already.
    bool openEditGrab(COMP::ParameterBase* parameter) override;
    void closeEditGrab(COMP::ParameterBase* parameter) override { onUnTouch(parameter); }
    // Releases the slot's open grab; nothing when none is open.
    void releaseTouch(uint32_t slot);
    // Releases every open grab (the editor closes mid-gesture).
    void releaseAllTouches();
    void sendABAutomationInfo(uint32_t slot, float value);
    // 1 user interface, 2 audio, 3 event thread, 0 any other.
    QZ::AB::eThread getCurrentThread() const;

    // ---- the host's questions, each for one slot
    // Component and parameter name, shortened step by step to fit maxLength.
    virtual void getParameterName(uint32_t slot, int32_t maxLength, std::string& name);
    // Leaves the record alone for an unknown slot.
    virtual void getParameterInfo(uint32_t slot, QZ::AB::ParameterInfo& info);
    // Whether a parameter of the rack holds the slot (a slot without one
    // shows "unused").
    bool isSlotConnected(uint32_t slot);
    // Normalised 0..1; 0 for a slot without parameter.
    virtual float getParameterValue(uint32_t slot);
    // Display texts of at most 7 characters.
    virtual void getParameterStepName(uint32_t slot, float value, std::string& text);
    virtual void getParameterDisplay(uint32_t slot, int32_t reserved, std::string& text);
    // The value's text for the connected parameter, at most maxLength
    // characters; "unused" for a slot without parameter.
    virtual void getParamStringFromVal(uint32_t slot, float value, std::string& text, int32_t maxLength);

    // ---- for the panels
    // The parameter's slot, -1 for none.
    int32_t getAutomationIDForParameter(COMP::ParameterBase* parameter);
    const AutomatableParameter* getAutomatableParameter(uint32_t slot);
    void updateControllerAssignmentDisplays();
    void onEditBufferChanged();

protected:
    // The slot records of this instance's types: by default formed for it
    // alone (formSlots); a product whose records are the same for many
    // instances hands out one table.
    virtual std::shared_ptr<const HostAutomationDBSlots> slotsToNumber() { return formSlots(); }
    // Numbers the slots from one new sample component of each type
    // (createListOfAvailableComponents), which it frees again.
    std::shared_ptr<const HostAutomationDBSlots> formSlots();
    // A sample component of the type, with its parameters, outside the
    // rack; null for a type the registry does not know.
    COMP::Component* createComponentForAutomationSetup(ComponentsTable type);

private:
    // The slot's parameter, or null. Waits for the lock, except on the
    // audio thread, which gives up when another thread holds it.
    COMP::ParameterBase* connectedParameter(uint32_t slot);
    // The parameter's slot; false when it has none (or the audio thread
    // found the map busy).
    bool connectedSlot(COMP::ParameterBase* parameter, uint32_t& slot);
    bool lockForLookUp();
    // The value to the slot's parameter, if any; false (nothing done) while
    // the connections are busy or being rebuilt.
    bool applyHostValue(uint32_t slot, float value);
    // Keeps the value waiting unless a newer one for the slot waits already.
    void keepWaiting(uint32_t slot, float value);
    QZ::AB::InterfaceBase* hostInterface() const;
    bool isEngineRunning() const;

    // Releases the grabs whose slot no longer leads to the parameter that
    // grabbed it (the parameter went, or its component lost the slot).
    void releaseStaleTouches();
    // Opens the slot's grab for the parameter; false when the parameter has
    // no slot, there is no host, or the slot is grabbed already.
    bool grab(COMP::ParameterBase* parameter);
    // Takes the slot's grab away; the parameter that held it, or null.
    COMP::ParameterBase* takeGrab(uint32_t slot);

    BiDirectionalMap<uint32_t, COMP::ParameterBase*> m_aConnections;
    // The open grabs by slot: the parameter that grabbed it (compared only,
    // never followed: it may be gone), null for none. Opened and closed
    // under the lock on any thread but the audio thread; read without it
    // (the audio thread's changes ask whether their slot is grabbed).
    std::mutex m_aTouchLock;
    std::array<std::atomic<COMP::ParameterBase*>, kNumSlots> m_aGrabs{};
    // The slot records, set by the set-up and read without a lock (the
    // table never changes; the view is the table's, for lock-free reads).
    std::shared_ptr<const HostAutomationDBSlots> m_pSlots;
    std::atomic<const HostAutomationDBSlots*> m_pSlotsView{nullptr};
    std::atomic<int> m_iQuiet{0};
    // Set by the clear of the connections, cleared once the refresh has
    // connected every component again.
    std::atomic<bool> m_bRebuilding{false};
    // The host values that wait, by slot (not a number: none), and whether
    // any may wait.
    std::array<std::atomic<float>, kNumSlots> m_aWaitingValues;
    std::atomic<bool> m_bValuesWaiting{false};
};

} // namespace QZ::VANE::DB
