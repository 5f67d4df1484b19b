// What the three equaliser curve controls share: a scope control with hints
// that shows a kernel's response curve (filled in grey, traced in white),
// polls the curve's changed flag on a form timer, writes its edits as undo
// records and draws host automation states as strips. The derived controls
// say where the curve comes from and which parameters the handles move.
#pragma once

#include "src/database/BlockingUndoSubscriber_DB.h"
#include "src/gui/Controls/HintBase_GUI.h"
#include "xgl/src/Controls/ScopeControl_XGL.h"

#include <string>
#include <vector>

namespace QZ::PM {
class UndoCommand;
}

namespace QZ::VANE::COMP {

class ParameterBase;

class EQCurveControl : public QZ::VANE::GUI::HintBase<QZ::XGL::ScopeControl>,
                       public QZ::VANE::DB::BlockingUndoSubscriber {
public:
    static constexpr uint32_t kFillColor = 0xFFADACAD;
    static constexpr uint32_t kLineColor = 0xFFFFFFFF;
    // Fires on every second frame tick of the form.
    static constexpr uint32_t kTimerID = 1;
    static constexpr uint32_t kTimerPeriod = 1;

    void onInit(QZ::XGL::Form* form) override;
    void onDestroy() override;
    // A new size gives a flat line; the curve is fetched again for it.
    void setPosition(const QZ::GP::Rect& rect) override;
    bool canShowHint() const override { return true; }

    // The host automation slot of a parameter, -1 without one (or without a
    // database).
    static int32_t automationIDOf(ParameterBase* parameter);
    // Appends the parameter's display text of its normalised value.
    static void appendValueText(std::string& text, ParameterBase* parameter);

protected:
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
    // id < 0 disables (and the caller clears its states), else enables.
    void enableAutomation(bool on) { m_bAutomationEnabled = on; }

private:
    std::vector<unsigned> m_aCurve;
    bool m_bAutomationEnabled = false;
};

} // namespace QZ::VANE::COMP
