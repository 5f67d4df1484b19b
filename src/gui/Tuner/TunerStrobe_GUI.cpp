/*
 * Polls the tuner on a timer and shows what it hears as a strobe or a cents meter. A tick copies
 * phase, display mode and note offset from the audio data, then turns the frequency into a note,
 * labels, indicators and a bar level. Such changes run inside a comparison of the display's pixel
 * state before and after, and only a difference asks for a redraw. Drawing fills an offscreen
 * picture in coordinates of its own and copies it to the control's position, so setPosition has to
 * size that picture first.
 */
#include "src/gui/Tuner/TunerStrobe_GUI.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/components/Tuner/TunerAudioData_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/LabelControl_XGL.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace QZ::VANE::GUI {

namespace {

// One pitch class of a tuning: its name and direction below octave 4
// (notes under 48), in octave 4 and above it.
struct TunerNaming {
    const char* name[3];
    // Tells on which side of the named target the note lies: -1 below, 0 on it, 1 above.
    // showFrequency shows cents only for 0 and arrows otherwise.
    int direction[3];
};

#define KV_ALL(n, d) {{n, n, n}, {d, d, d}}
// The first name serves notes under 48, the second both other columns: in mode 1 an E is "6" at
// note 40 and "1" at note 64.
#define KV_LOW_HIGH(lo, hi, d) {{lo, hi, hi}, {d, d, d}}

const char* const kTunerPlainNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Modes 1..7, pitch classes C..B.
const TunerNaming kTunerNamings[7][12] = {
    // Guitar strings: 1 high E .. 6 low E, 7 the low B of a seven-string.
    {KV_LOW_HIGH("7", "2", 1), KV_ALL("4", -1), KV_ALL("4", 0), KV_ALL("4", 1), KV_LOW_HIGH("6", "1", 0),
     KV_LOW_HIGH("6", "1", 1), KV_ALL("3", -1), KV_ALL("3", 0), KV_ALL("5", -1), KV_ALL("5", 0),
     KV_LOW_HIGH("7", "2", -1), KV_LOW_HIGH("7", "2", 0)},
    // Bass strings: 1 G .. 4 E, "L" a low B, "H" a high C.
    {KV_ALL("H", 0), KV_ALL("2", -1), KV_ALL("2", 0), KV_ALL("4", -1), KV_ALL("4", 0), KV_ALL("4", 1),
     KV_ALL("1", -1), KV_ALL("1", 0), KV_ALL("1", 1), KV_ALL("3", 0), KV_ALL("3", 1), KV_ALL("L", 0)},
    // D, F#, A.
    {KV_ALL("-", -1), KV_ALL("D", -1), KV_ALL("D", 0), KV_ALL("D", 1), KV_ALL("D", 1), KV_ALL("F#", -1),
     KV_ALL("F#", 0), KV_ALL("F#", 1), KV_ALL("A", -1), KV_ALL("A", 0), KV_ALL("A", 1), KV_ALL("A", 1)},
    // E, G#, B.
    {KV_ALL("B", 1), KV_ALL("-", -1), KV_ALL("E", -1), KV_ALL("E", -1), KV_ALL("E", 0), KV_ALL("E", 1),
     KV_ALL("G#", -1), KV_ALL("G#", -1), KV_ALL("G#", 0), KV_ALL("G#", 1), KV_ALL("B", -1), KV_ALL("B", 0)},
    // D, G, B.
    {KV_ALL("B", 1), KV_ALL("D", -1), KV_ALL("D", 0), KV_ALL("D", 1), KV_ALL("D", 1), KV_ALL("G", -1),
     KV_ALL("G", -1), KV_ALL("G", 0), KV_ALL("G", 1), KV_ALL("G", 1), KV_ALL("B", -1), KV_ALL("B", 0)},
    // C#, E, A.
    {KV_ALL("C#", -1), KV_ALL("C#", 0), KV_ALL("C#", 1), KV_ALL("C#", 1), KV_ALL("E", 0), KV_ALL("E", 1),
     KV_ALL("E", 1), KV_ALL("E", 1), KV_ALL("A", -1), KV_ALL("A", 0), KV_ALL("A", 1), KV_ALL("A", 1)},
    // Strings D A D G A D: the D strings 6, 4 and 1 by octave, the A strings
    // 5 and 2, the G string 3.
    {KV_ALL("-", -1), {{"6", "4", "1"}, {-1, -1, -1}}, {{"6", "4", "1"}, {0, 0, 0}}, {{"6", "4", "1"}, {1, 1, 1}},
     {{"6", "4", "1"}, {1, 1, 1}}, KV_ALL("-", -1), KV_ALL("-", -1), {{"-", "3", "3"}, {-1, 0, 0}},
     KV_LOW_HIGH("5", "2", -1), KV_LOW_HIGH("5", "2", 0), KV_LOW_HIGH("5", "2", 1), KV_LOW_HIGH("5", "2", 1)},
};

#undef KV_ALL
#undef KV_LOW_HIGH

// 1/440 as the display has always used it.
constexpr double kTunerInverseA4 = 0.0022727272727272726;
// 2/3: the bars' distance in phase.
constexpr float kTunerBarSpacing = 0.6666667f;

} // namespace

TunerStrobe::TunerStrobe() : m_pOffscreen(std::make_unique<QZ::UIA::Picture>()) {}

// Defined here because the header only declares Picture, and unique_ptr needs the full type to
// delete it.
TunerStrobe::~TunerStrobe() = default;

const char* TunerStrobe::nameNote(int mode, int note, int& direction)
{
    direction = 0;
    if (note < 0 || mode < 0 || mode >= kNamingModes)
        return "-";
    const int pitchClass = note % 12;
    if (mode == 0)
        return kTunerPlainNames[pitchClass];
    const int octave = note / 12;
    const int column = octave < 4 ? 0 : octave == 4 ? 1 : 2;
    // Mode 0 has returned already, so mode 1 reads row 0. Note 41 in mode 1 is pitch class 5 in
    // octave 3, which gives "6" and direction 1: an F lies above the low E string.
    const TunerNaming& naming = kTunerNamings[mode - 1][pitchClass];
    direction = naming.direction[column];
    return naming.name[column];
}

void TunerStrobe::setLabel(QZ::XGL::LabelControl* label, const char* text)
{
    if (label != nullptr && label->getText() != text)
        label->setText(text);
}

int TunerStrobe::setNote(int note)
{
    int direction = 0;
    setLabel(m_pNoteLabel, nameNote(m_iMode, note, direction));
    return direction;
}

void TunerStrobe::setFrequency(float hertz)
{
    changeShown([&] { showFrequency(hertz); });
}

void TunerStrobe::setStrobeDisplay(bool strobe)
{
    changeShown([&] { m_bStrobeDisplay = strobe; });
}

void TunerStrobe::setStrobePhase(float phase)
{
    changeShown([&] { m_fStrobePhase = phase; });
}

void TunerStrobe::showFrequency(float hertz)
{
    // A frequency that is not finite or beyond any instrument has no note.
    int note = -1;
    int cents = 0;
    // Rules out zero, negative and NaN input before the logarithm and keeps the note number small.
    // Frequencies under about 7.9 Hz pass but round to a negative note and end in the same standby
    // branch.
    if (std::isfinite(hertz) && hertz > 0.0f && hertz <= kMaxFrequency) {
        // Semitones are counted so that 440 Hz is 69. 445 Hz gives about 69.196: note 69 and,
        // after rounding, 20 cents. Rounding to the nearest note keeps the cents within -50..50.
        const double semitones = 12.0 * std::log(double(hertz) * kTunerInverseA4) / std::log(2.0) + 69.0;
        note = int(std::lround(semitones));
        cents = int(std::lround((semitones - double(note)) * 100.0));
    }
    if (note < 0) {
        setLabel(m_pCentsLabel, "-");
        setStandby();
        m_bHasNote = false;
        setLabel(m_pNoteLabel, "-");
        return;
    }
    m_bHasNote = true;
    // The offset shifts the name and the direction but not the cents, which were taken from the
    // unshifted note.
    const int direction = setNote(note + m_iNoteOffset);
    float level = 0.0f;
    if (direction < 0) {
        setFlat();
        setLabel(m_pCentsLabel, ">>");
        level = -kMaxLevel;
    } else if (direction > 0) {
        setSharp();
        setLabel(m_pCentsLabel, "<<");
        level = kMaxLevel;
    } else {
        const float v = float(std::abs(cents)) * 0.01f;
        char text[16];
        std::snprintf(text, sizeof text, "%2.0f", double(v * 100.0f));
        setLabel(m_pCentsLabel, text);
        if (cents >= 0) {
            // Cents of -1, 0 and 1 count as in tune; 2 reaches the threshold and lights sharp, and
            // -2 likewise lights flat below.
            if (v >= kInTuneThreshold)
                setSharp();
            else
                setInTune();
            level = v;
        } else {
            if (-v > -kInTuneThreshold)
                setInTune();
            else
                setFlat();
            level = -v;
        }
    }
    setLevel(level);
}

void TunerStrobe::showIndicators(bool sharp, bool flat, bool inTune)
{
    const std::pair<QZ::XGL::Control*, bool> states[] = {{m_pInTune, inTune}, {m_pFlat, flat}, {m_pSharp, sharp}};
    for (const auto& [control, shown] : states) {
        if (control != nullptr && control->isVisible() != shown)
            control->setVisible(shown);
    }
    // Kept even without an in-tune indicator, because drawCents picks the bar's colour by it.
    m_bInTune = inTune;
}

void TunerStrobe::setSharp() { showIndicators(true, false, false); }
void TunerStrobe::setFlat() { showIndicators(false, true, false); }
void TunerStrobe::setInTune() { showIndicators(false, false, true); }
void TunerStrobe::setStandby() { showIndicators(false, false, false); }

void TunerStrobe::setLevel(float level)
{
    changeShown([&] { m_fLevel = std::isfinite(level) ? std::fmax(-kMaxLevel, std::fmin(kMaxLevel, level)) : 0.0f; });
}

// Only a change of what the display shows draws it again: a tuner without a
// note, or with a steady one, draws nothing from tick to tick.
template <class TChange>
void TunerStrobe::changeShown(TChange change)
{
    // The state is compared in pixels, so a move too small to see costs no redraw: on a width of
    // 60, 12 and 13 cents sharp both put the bar 7 pixels right of centre.
    const tShown before = getShown();
    change();
    if (getShown() != before)
        invalidate(0);
}

TunerStrobe::tShown TunerStrobe::getShown() const
{
    // Only the fields of the active display are filled. The rest keep their defaults, so a phase
    // change in the cents display or a level change in the strobe display counts as no change.
    tShown shown;
    shown.strobe = m_bStrobeDisplay;
    if (m_bStrobeDisplay) {
        getStrobeBars(shown.bars);
    } else {
        shown.hasNote = m_bHasNote;
        shown.inTune = m_bInTune;
        shown.bars[0] = m_bHasNote ? getCentsBar() : 0;
    }
    return shown;
}

void TunerStrobe::getStrobeBars(int32_t (&x)[3]) const
{
    const QZ::GP::Rect& r = m_aDrawRect;
    // Twelve pixels less than the width leave room for the bar at the right end: on a width of
    // 212, phase 1 starts it at 202 and its 9 pixels end at 210.
    const float half = float(r.x2 - r.x1 - 12) * 0.5f;
    const int32_t centre = int32_t(half);
    // The phase is taken to run over -1..1, a cycle of 2, which three bars 2/3 apart divide
    // evenly. With a width of 212, phase 0.5 gives 0.5, -0.833 after the wrap, and -0.167: bars at
    // 152, 19 and 86.
    float phases[3] = {m_fStrobePhase, m_fStrobePhase + kTunerBarSpacing, m_fStrobePhase - kTunerBarSpacing};
    if (phases[1] > 1.0f)
        phases[1] -= 2.0f;
    for (int i = 0; i < 3; ++i) {
        if (phases[i] < -1.0f)
            phases[i] += 2.0f;
        x[i] = r.x1 + centre + int32_t(phases[i] * half) + 2;
    }
}

int32_t TunerStrobe::getCentsBar() const
{
    const QZ::GP::Rect& r = m_aDrawRect;
    const float width = float(r.x2 - r.x1);
    // The level times the width, measured from the centre, which matches drawGrid's lines: at
    // width 200 a level of 0.2 lands on 140, the line for 0.2.
    return r.x1 + int32_t(width * 0.5f) + int32_t(m_fLevel * 2.0f * width * 0.5f);
}

void TunerStrobe::setPosition(const QZ::GP::Rect& rect)
{
    QZ::XGL::Control::setPosition(rect);
    const int32_t width = rect.x2 - rect.x1;
    const int32_t height = rect.y2 - rect.y1;
    m_aDrawRect = QZ::GP::Rect(0, 0, std::max(width, 0), std::max(height, 0));
    if (width > 0 && height > 0 && m_pOffscreen->setSize(width, height, true)) {
        // Bars that reach past the edges are cut, never written outside.
        m_pOffscreen->setClipRect(m_aDrawRect);
        m_pOffscreen->fillArea(0, 0, width, height, kBackgroundColour);
    }
    invalidate(0);
}

void TunerStrobe::onInit(QZ::XGL::Form* form)
{
    QZ::XGL::Control::onInit(form);
    setTimer(kUpdateTimerID, 1);
}

void TunerStrobe::onDestroy()
{
    deleteTimer(kUpdateTimerID);
    QZ::XGL::Control::onDestroy();
}

bool TunerStrobe::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (event == QZ::UIA::eEvtTimer) {
        onUpdateTimerTick();
        return CapsulePoller::onEvent(event, data);
    }
    return QZ::XGL::Control::onEvent(event, data);
}

void TunerStrobe::onUpdateTimerTick()
{
    QZ::VANE::COMP::ParameterBase* parameter = getParameter();
    if (parameter == nullptr || parameter->getComponent() == nullptr)
        return;
    changeShown([&] {
        float hertz = 0.0f;
        {
            // The blocker covers only the reading of the audio data and is gone before the labels
            // are written. The tuner pointer obtained with it is not used past this block.
            QZ::VANE::AUDIO::RackBlocker blocker;
            const auto* tuner = static_cast<const QZ::VANE::COMP::TunerAudioData*>(parameter->getAudioData(blocker));
            if (tuner == nullptr)
                return;
            m_fStrobePhase = tuner->getStrobePhase();
            m_bStrobeDisplay = tuner->getDisplayMode() == 1;
            m_iNoteOffset = tuner->getDrop();
        }
        parameter->getValue(hertz);
        showFrequency(hertz);
    });
}

void TunerStrobe::drawStrobe()
{
    const QZ::GP::Rect& r = m_aDrawRect;
    const int32_t width = r.x2 - r.x1;
    const int32_t height = r.y2 - r.y1;
    m_pOffscreen->fillArea(r.x1, r.y1, width, height, kBackgroundColour);
    int32_t bars[3];
    getStrobeBars(bars);
    for (const int32_t x : bars)
        m_pOffscreen->fillArea(x, r.y1 + 2, kStrobeBarWidth, height - 4, kBarColour);
}

void TunerStrobe::drawCents()
{
    const QZ::GP::Rect& r = m_aDrawRect;
    const int32_t width = r.x2 - r.x1;
    const int32_t height = r.y2 - r.y1;
    m_pOffscreen->fillArea(r.x1, r.y1, width, height, kBackgroundColour);
    if (!m_bHasNote)
        return;
    const int32_t x = getCentsBar();
    m_pOffscreen->fillArea(x - 6, r.y1 + 2, kCentsBarWidth, height - 4, m_bInTune ? kInTuneColour : kBarColour);
    m_pOffscreen->drawLineV(x, r.y1 + 2, height - 4, kCentsLineColour);
}

void TunerStrobe::drawGrid(QZ::UIA::Picture& target)
{
    // The grid is drawn on the target in the control's own position after the copy, so it stays on
    // top of the bar.
    const QZ::GP::Rect& position = getPosition();
    const int32_t width = position.x2 - position.x1;
    const int32_t height = m_aDrawRect.y2 - m_aDrawRect.y1;
    const int32_t centre = position.x1 + int32_t(float(width) * 0.5f);
    target.drawLineV(centre, position.y1, height, kGridCentreColour);
    for (const float step : {0.1f, 0.2f, 0.3f, 0.4f}) {
        const int32_t offset = int32_t(float(width) * step);
        target.drawLineV(centre - offset, position.y1, height, kGridColour);
        target.drawLineV(centre + offset, position.y1, height, kGridColour);
    }
}

void TunerStrobe::onDraw(QZ::UIA::Picture& picture)
{
    const QZ::GP::Rect& position = getPosition();
    // Covers an empty rectangle and a picture whose width did not follow setPosition. The test
    // stands before beginLineBunch so that an early return leaves no bunch open.
    if (m_aDrawRect.isEmpty() || m_pOffscreen->getWidth() != m_aDrawRect.x2)
        return;
    picture.beginLineBunch();
    if (m_bStrobeDisplay)
        drawStrobe();
    else
        drawCents();
    picture.copyArea(position.x1, position.y1, m_aDrawRect.x2, m_aDrawRect.y2, *m_pOffscreen, 0, 0);
    if (!m_bStrobeDisplay)
        drawGrid(picture);
    picture.endLineBunch();
}

} // namespace QZ::VANE::GUI
