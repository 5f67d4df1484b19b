// What the three equaliser curve controls share: a scope control with hints
// that shows a kernel's response curve (filled in grey, traced in white),
// polls the curve's changed flag on a form timer, writes its edits as undo
// records and draws host automation states as strips. The derived controls
// say where the curve comes from and which parameters the handles move.
#pragma once

#include "src/database/BlockingUndoSubscriber_DB.h"
#include "src/gui/Controls/HintBase_GUI.h"
#include "xgl/src/Controls/ScopeControl_XGL.h"

#include <array>
#include <string>
#include <vector>

namespace QZ::PM {
class UndoCommand;
}

namespace QZ::VANE::DB {
class HostAutomationDB;
}

namespace QZ::VANE::COMP {

class ParameterBase;

class EQCurveControl : public QZ::VANE::GUI::HintBase<QZ::XGL::ScopeControl>,
                       public QZ::VANE::DB::BlockingUndoSubscriber {
public:
    // The handles' fill, and the tint under the curve: translucent, so the
    // display's grid and its scale show through the filled part.
    static constexpr uint32_t kFillColor = 0xFFADACAD;
    static constexpr uint32_t kAreaColor = 0x50ADACAD;
    static constexpr uint32_t kLineColor = 0xFFFFFFFF;
    // Fires on every second frame tick of the form.
    static constexpr uint32_t kTimerID = 1;
    static constexpr uint32_t kTimerPeriod = 1;

    void onInit(QZ::XGL::Form* form) override;
    void onDestroy() override;
    // A new size gives a flat line; the curve is fetched again for it.
    void setPosition(const QZ::GP::Rect& rect) override;
    bool canShowHint() const override { return true; }

    // Host automation: enabled by any id >= 0 (each parameter keeps its own
    // slot), disabled (all states cleared) by a negative one. States are
    // kept per parameter in the derived control's order.
    void setAutomationID(int32_t id) override;
    bool getSupportsAutomationID(int32_t id) const override;
    void setAutomationState(int32_t id, eAutomationState state) override;
    // id -1: the largest state; below -1 or unknown: none.
    eAutomationState getAutomationState(int32_t id) const override;
    // The state index of the parameter with that automation slot, -1 for
    // none.
    virtual int32_t findParamFromID(int32_t id) const = 0;

    // The host automation slot of a parameter, -1 without one (or without a
    // database).
    static QZ::VANE::DB::HostAutomationDB* hostAutomationOf(ParameterBase* parameter);
    static int32_t automationIDOf(ParameterBase* parameter);
    // A drag's gesture for the host: grabbing begins it on the parameters
    // given (first letting go of any still held), letting go ends it. The
    // control lets go when it is destroyed; the host automation releases a
    // grab itself when the editor closes or the parameter leaves its slot,
    // and letting go then sends nothing. Letting go never follows the
    // grabbed parameters, which may be gone by then.
    void grabForHost(ParameterBase* first, ParameterBase* second = nullptr);
    void letGoForHost();
    // Appends the parameter's display text of its normalised value.
    static void appendValueText(std::string& text, ParameterBase* parameter);

protected:
    explicit EQCurveControl(size_t numStates);

    eAutomationState getStoredState(size_t index) const { return m_aStates[index]; }

    // The parameter whose component's database the records go to; null
    // before the panel gave the control its component.
    virtual ParameterBase* getKeyParameter() const = 0;
    virtual bool hasAudioUnit() const = 0;
    virtual bool isCurveDirty() = 0;
    virtual void readCurve(unsigned* values, unsigned width, unsigned height) = 0;

    QZ::VANE::DB::Database* getDatabasePtr() override;

    // Fetches the curve for the control's rectangle (clears the flag) and
    // redraws; nothing without an audio unit or on an empty rectangle.
    void updateCurve();
    // When the kernel's curve changed: fetches it and redraws; true then.
    bool refreshCurveIfDirty();

    // The mouse position as fractions of the width and of the height counted
    // upward from the bottom, each clamped to 0..1; 0 on an empty rectangle.
    float fractionOfWidth(int32_t x) const;
    float fractionOfHeight(int32_t y) const;

    // The component's display name, a blank and the names joined by "/".
    static std::string recordName(ParameterBase* first, ParameterBase* second);
    // Adds (and so performs) a record under the undo buffer's lock only.
    void addRecord(QZ::PM::UndoCommand* record);

    // Draws one automation strip where it meets the region being redrawn.
    void drawAutomationStrip(QZ::UIA::Picture& picture, const QZ::GP::Region& region, eAutomationState state,
                             const QZ::GP::Rect& strip) const;

    bool isAutomationEnabled() const { return m_bAutomationEnabled; }

private:
    std::vector<unsigned> m_aCurve;
    std::vector<eAutomationState> m_aStates;
    bool m_bAutomationEnabled = false;
    std::array<ParameterBase*, 2> m_aGrabbed{};
    QZ::VANE::DB::HostAutomationDB* m_pGrabHost = nullptr;
};

} // namespace QZ::VANE::COMP
