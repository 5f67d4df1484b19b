// The response curve of a two-band equaliser with one square handle per band
// (the shelving and the parametric EQ). A handle's x is its frequency
// parameter's normalised value across the width, its y the gain's up the
// height. Dragging a handle sets both values through one two-parameter undo
// record per move (the undo buffer merges a drag into one step); a double
// click resets the band under the mouse to the middle of both ranges, with
// Option both bands. Hints list the bands' values; on a panel connected to
// the host the four parameters' automation states show as edge strips.
#pragma once

#include "src/gui/EQ/EQCurveControl_COMP.h"

#include <array>

namespace QZ::RTAS {
class Synth;
}

namespace QZ::VANE::COMP {

class ComponentAudio;

class EQHandleControl : public EQCurveControl {
public:
    static constexpr int32_t kNoHandle = -1;
    static constexpr int32_t kHandleSize = 7;
    static constexpr int32_t kHitReach = 16;

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    void onDraw(QZ::UIA::Picture& picture) override;
    using Control::onDraw;
    void onDrawAutomationState(QZ::UIA::Picture& picture, const QZ::GP::Region& region) override;

    int32_t getAutomationID(QZ::GP::Point point) const override;
    int32_t getAutomationID(uint32_t index) const override;

    bool getHintText(std::string& text) override;

    int32_t getActiveHandle() const { return m_iActiveHandle; }
    // The handle's centre: (round(left + width x freq), round(bottom -
    // height x gain)); a value that is not a number counts as 0.
    QZ::GP::Point getHandleCentre(int32_t band) const;
    // Band 1 (or the low shelf) first: the handle whose 32 x 32 box holds
    // the point, else -1.
    int32_t findHandle(int32_t x, int32_t y) const;
    // The state index (gain 1, freq 1, gain 2, freq 2) of an automation
    // slot, -1 for none.
    int32_t findParamFromID(int32_t id) const override;

protected:
    // names: gain of band 1, gain of band 2, frequency of band 1, frequency
    // of band 2. hintFirst: the hint base sees each event before the curve's
    // own handling (else only the events the curve leaves alone).
    EQHandleControl(const std::array<const char*, 4>& names, bool hintFirst);

    // Looks up the parameters by name, fetches the curve and, with the host
    // editor, turns automation on from the first gain's slot.
    void attach(ComponentAudio* unit, QZ::RTAS::Synth* host);

    ParameterBase* getKeyParameter() const override { return m_aParams[0]; }
    ParameterBase* gainOf(int32_t band) const { return m_aParams[size_t(band)]; }
    ParameterBase* freqOf(int32_t band) const { return m_aParams[size_t(band) + 2]; }

private:
    // The parameter of automation state index i (gain 1, freq 1, gain 2, freq 2).
    ParameterBase* automationParameter(int32_t index) const;
    bool handleCurveEvent(uint32_t event, QZ::UIA::EventData* data);
    bool onButton(const QZ::UIA::MouseButtonEventData& button);
    void setBand(int32_t band, float freq, float gain);
    void endDrag();
    void addHandleHint(int32_t band, std::string& text) const;
    void drawHandle(QZ::UIA::Picture& picture, int32_t band) const;

    std::array<const char*, 4> m_aNames;
    bool m_bHintFirst;
    std::array<ParameterBase*, 4> m_aParams{};
    int32_t m_iActiveHandle = 0;
};

} // namespace QZ::VANE::COMP
