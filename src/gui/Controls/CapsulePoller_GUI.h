// The link of a panel control to one component parameter. The poller is a
// base-class part of the control: it binds to the parameter, tells the
// control on each timer tick whether the parameter changed since it last
// looked, reads the value, tells host automation when the user grabs and
// releases the parameter, accepts modulation connections dropped on the
// control, and is the undo subscriber through which the control records its
// edits.
#pragma once

#include "src/database/BlockingUndoSubscriber_DB.h"
#include "src/gui/Controls/ParameterUndoRecord_GUI.h"

#include <cstdint>
#include <string>

namespace QZ::UIA {
struct EventData;
struct MouseButtonEventData;
}
namespace QZ::XGL {
class Control;
}
namespace QZ::VANE::COMP {
class ParameterBase;
}

namespace QZ::VANE::GUI {

class CapsulePoller : public QZ::VANE::DB::BlockingUndoSubscriber {
public:
    // Blocking mode in which the controls add their records: the undo
    // buffer's lock alone, the parameter write itself takes no rack lock.
    static constexpr QZ::VANE::eRackBlockingModes kRecordMode = QZ::VANE::eRackParameterEdit;
    // The form timer that drives a bound control's polling, every
    // master-timer tick (40 ms).
    static constexpr uint32_t kUpdateTimerID = 13088;

    CapsulePoller() = default;
    ~CapsulePoller() override;
    CapsulePoller(const CapsulePoller&) = delete;
    CapsulePoller& operator=(const CapsulePoller&) = delete;

    // Binds to the parameter (a previous binding is undone first, so its
    // subscriber bit is given back), takes the lowest free subscriber bit,
    // marks the parameter changed for every poller and calls onCapsuleSet.
    void setParameter(QZ::VANE::COMP::ParameterBase* parameter);
    bool hasParameter() const { return m_pParameter != nullptr; }
    QZ::VANE::COMP::ParameterBase* getParameter() const { return m_pParameter; }
    // Unbinds and gives the subscriber bit back.
    void resetParameter();
    uint32_t getSubscriptionMask() const { return m_uSubscriptionMask; }

    // Pulls the live value from the audio data, then answers whether this
    // poller's bit was set since its last look and clears it (one atomic
    // operation, so a change made meanwhile stays for the next look).
    bool isDirty();
    // The parameter's value in real units; 0 while unbound.
    float getParameterValue() const;
    QZ::VANE::DB::Database* getDatabasePtr() override;
    // Host automation: the user grabs / releases the parameter.
    void touch();
    void unTouch();
    // Modulation drag over (1300) and drop (1301); false for other events.
    bool onEvent(uint32_t event, QZ::UIA::EventData* data);

    // Whether the parameter takes modulation: automatable (0x40) and
    // modulatable (0x100), not excluded (0x80).
    static bool acceptsModulation(const QZ::VANE::COMP::ParameterBase* parameter);
    // "<component name> <parameter name>", the name of a record.
    static std::string makeRecordName(const QZ::VANE::COMP::ParameterBase* parameter);
    // "<parameter name>: <value text>", what a bound control's hint tells;
    // empty while unbound.
    std::string getValueHintText() const;

    // The common recipe of a control's edit: a record of the parameter's
    // type holding the chosen value, named after component and parameter,
    // added and performed under the undo lock. False (event not handled)
    // while unbound.
    template <typename T>
    bool recordEdit(T value)
    {
        if (m_pParameter == nullptr)
            return false;
        addTheCommand(new ParameterUndoRecord<T>(m_pParameter, value, makeRecordName(m_pParameter)), kRecordMode);
        return true;
    }
    // A right press: the capture goes; when bound, a remote target and the
    // parameter offers controllers (0x40), its real-time control menu opens
    // at the click. The caller consumes the press in every case.
    void onRightPress(const QZ::UIA::MouseButtonEventData& press, bool remoteTarget);
    // The event steps every parameter control shares, in this order: a
    // timer tick follows the parameter (and goes on), a right press is
    // consumed (menu as onRightPress), then modulation drag over and drop.
    // True when the event is consumed.
    bool handleParameterEvent(uint32_t event, QZ::UIA::EventData* data, bool remoteTarget);
    // Follows the parameter; each control says how.
    virtual void onUpdateTimerTick() {}
    // Makes the parameter the remote-control learner.
    void startMIDILearn();
    // Whether the editor shows modulation overlays ("ModulationVisualization").
    bool getModulationVisualization();

    virtual void onCapsuleSet() {}
    virtual QZ::XGL::Control* getControlPtr() = 0;

private:
    bool acceptsDrop(const QZ::UIA::EventData* data) const;

    QZ::VANE::COMP::ParameterBase* m_pParameter = nullptr; // not owned
    uint32_t m_uSubscriptionMask = 0;
};

} // namespace QZ::VANE::GUI
