// The tuner's main display. Bound to the tuner's detected frequency, it
// turns the frequency into a note and a deviation in cents, names the note
// in the chosen tuning (plain names, or the string numbers or chord tones of
// seven tunings), writes the name and the cents figure (or arrows) into two
// labels of its panel, switches the panel's sharp, flat and in-tune
// indicators, and draws either a strobe (three moving bars) or a cents meter
// over a fixed grid. It makes no undo records and opens no menus.
#pragma once

#include "src/gui/Controls/CapsulePoller_GUI.h"
#include "xgl/src/Controls/Control_XGL.h"

#include <cstdint>
#include <memory>
#include <string>

namespace QZ::UIA {
class Picture;
}
namespace QZ::XGL {
class LabelControl;
}
namespace QZ::VANE::COMP {
class ComponentUI;
}

namespace QZ::VANE::GUI {

class TunerStrobe : public QZ::XGL::Control, public CapsulePoller {
public:
    // Naming modes: 0 plain note names, 1..7 the tunings of the panel's menu.
    static constexpr int kNamingModes = 8;
    // Deviation in semitones below which a note counts as in tune (2 cents).
    static constexpr float kInTuneThreshold = 0.02f;
    // The cents bar's reach, in semitones, just past the outermost grid line.
    static constexpr float kMaxLevel = 0.45f;
    // Frequencies above this are no guitar note (and would overflow the
    // note number): the display stands by.
    static constexpr float kMaxFrequency = 20000.0f;

    static constexpr uint32_t kBackgroundColour = 0xFF494951;
    static constexpr uint32_t kBarColour = 0xFFE6150C;
    static constexpr uint32_t kGridColour = 0xFFF50037;
    static constexpr uint32_t kGridCentreColour = 0xFFF50037;
    static constexpr uint32_t kInTuneColour = 0xFF3F9BFF;
    static constexpr uint32_t kCentsLineColour = 0xFFFFFFFF;
    // Widths of a strobe bar and of the cents bar.
    static constexpr int32_t kStrobeBarWidth = 9;
    static constexpr int32_t kCentsBarWidth = 13;

    TunerStrobe();
    ~TunerStrobe() override;

    static const char* getClassID() { return "VaneTunerStrobe"; }
    static QZ::XGL::Control* createControl() { return new TunerStrobe(); }

    // The panel's companions; none is owned and any may stay null.
    void setPanel(QZ::VANE::COMP::ComponentUI* panel) { m_pPanel = panel; }
    QZ::VANE::COMP::ComponentUI* getPanel() const { return m_pPanel; }
    void setNoteLabel(QZ::XGL::LabelControl* label) { m_pNoteLabel = label; }
    void setCentsLabel(QZ::XGL::LabelControl* label) { m_pCentsLabel = label; }
    void setSharpIndicator(QZ::XGL::Control* control) { m_pSharp = control; }
    void setFlatIndicator(QZ::XGL::Control* control) { m_pFlat = control; }
    void setInTuneIndicator(QZ::XGL::Control* control) { m_pInTune = control; }

    void setMode(int mode) { m_iMode = mode; }
    int getMode() const { return m_iMode; }

    // What the tuner's audio data hands over on every tick.
    void setNoteOffset(int semitones) { m_iNoteOffset = semitones; }
    void setStrobeDisplay(bool strobe);
    void setStrobePhase(float phase);

    // The whole display update for a detected frequency in Hz.
    void setFrequency(float hertz);
    // Writes the note's name in the naming mode into the note label and
    // answers the direction: -1 below the mode's target, 0 on it, +1 above.
    int setNote(int note);
    void setSharp();
    void setFlat();
    void setInTune();
    void setStandby();
    // The cents bar, in semitones, limited to -0.45..0.45.
    void setLevel(float level);
    float getLevel() const { return m_fLevel; }
    bool hasNote() const { return m_bHasNote; }
    bool isInTune() const { return m_bInTune; }

    // The name of MIDI note n in a naming mode, and its direction to the
    // mode's nearest target. Negative notes and unknown modes name "-".
    static const char* nameNote(int mode, int note, int& direction);

    void setPosition(const QZ::GP::Rect& rect) override;
    void onInit(QZ::XGL::Form* form) override;
    void onDestroy() override;
    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    void onDraw(QZ::UIA::Picture& picture) override;
    using QZ::XGL::Control::onDraw;

    // Follows the tuner on every tick, whether or not the value changed.
    void onUpdateTimerTick() override;
    void onCapsuleSet() override { onUpdateTimerTick(); }
    QZ::XGL::Control* getControlPtr() override { return this; }

private:
    // What the display shows: the mode, and the strobe's bars or the cents
    // bar with its note and in-tune state, in pixels.
    struct tShown {
        bool strobe = false;
        bool hasNote = false;
        bool inTune = false;
        int32_t bars[3] = {0, 0, 0};
        bool operator==(const tShown&) const = default;
    };
    tShown getShown() const;
    // Runs the change and draws the display again when what it shows moved.
    template <class TChange>
    void changeShown(TChange change);
    void getStrobeBars(int32_t (&x)[3]) const;
    int32_t getCentsBar() const;
    // setFrequency's work without the drawing decision.
    void showFrequency(float hertz);
    void setLabel(QZ::XGL::LabelControl* label, const char* text);
    void showIndicators(bool sharp, bool flat, bool inTune);
    void drawStrobe();
    void drawCents();
    void drawGrid(QZ::UIA::Picture& target);

    QZ::VANE::COMP::ComponentUI* m_pPanel = nullptr;
    int m_iMode = 0;
    int m_iNoteOffset = 0;
    bool m_bStrobeDisplay = false;
    bool m_bHasNote = false;
    bool m_bInTune = false;
    float m_fStrobePhase = 0.0f;
    float m_fLevel = 0.0f;
    QZ::GP::Rect m_aDrawRect;
    std::unique_ptr<QZ::UIA::Picture> m_pOffscreen;
    QZ::XGL::LabelControl* m_pNoteLabel = nullptr;
    QZ::XGL::Control* m_pSharp = nullptr;
    QZ::XGL::Control* m_pFlat = nullptr;
    QZ::XGL::Control* m_pInTune = nullptr;
    QZ::XGL::LabelControl* m_pCentsLabel = nullptr;
};

} // namespace QZ::VANE::GUI
