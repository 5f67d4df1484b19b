// The tuner's displays: frequency to note, cents and indicators, the note
// names of every tuning, the strobe and cents drawings, the note label, and
// the strobe following a tuner that hears a tone in a product rack.
#include "../ProductEngine.h"
#include "xgl/ControlTestKit.h"

#include "src/components/Tuner/TunerComponent_COMP.h"
#include "src/gui/Tuner/TunerStrobe_GUI.h"
#include "src/gui/Tuner/TunerToneStep_GUI.h"
#include "src/pm/Undo/UndoBuffer_PM.h"
#include "src/gui/Tuner/VaneTunerNote_GUI.h"
#include "xgl/src/Controls/LabelControl_XGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace TunerDisplays_test {

using namespace xgl_test;
using QZ::VANE::GUI::TunerStrobe;

namespace {

// A strobe of 112 x 30 at (10, 10) with its two labels and three indicators.
struct Strobe : FormSurface {
    // The labels are made first because the strobe is handed pointers to them. Its rectangle
    // covers columns 10 to 121 and rows 10 to 39, and the pixel numbers in the drawing tests are
    // worked out from it.
    Strobe()
    {
        note = labelAt(2, Rect(10, 50, 40, 64));
        cents = labelAt(3, Rect(50, 50, 80, 64));
        sharp = labelAt(4, Rect(90, 50, 100, 60));
        flat = labelAt(5, Rect(110, 50, 120, 60));
        inTune = labelAt(6, Rect(130, 50, 140, 60));
        strobe = place(new TunerStrobe(), 1);
        strobe->setPosition(Rect(10, 10, 122, 40));
        strobe->setNoteLabel(note);
        strobe->setCentsLabel(cents);
        strobe->setSharpIndicator(sharp);
        strobe->setFlatIndicator(flat);
        strobe->setInTuneIndicator(inTune);
    }
    QZ::XGL::LabelControl* labelAt(uint32_t id, const Rect& rect)
    {
        auto* label = place(new QZ::XGL::LabelControl(), id);
        label->setPosition(rect);
        return label;
    }
    // "sharp", "flat", "in tune" or "standby" from the indicators shown.
    std::string state() const
    {
        // At most one indicator may show at a time; "several" matches no expected state, so two
        // lit together fail the comparison.
        const int shown = int(sharp->isVisible()) + int(flat->isVisible()) + int(inTune->isVisible());
        if (shown > 1)
            return "several";
        return sharp->isVisible() ? "sharp" : flat->isVisible() ? "flat" : inTune->isVisible() ? "in tune" : "standby";
    }
    TunerStrobe* strobe = nullptr;
    QZ::XGL::LabelControl *note = nullptr, *cents = nullptr;
    QZ::XGL::LabelControl *sharp = nullptr, *flat = nullptr, *inTune = nullptr;
};

// A cent is 1/1200 of an octave, so 12 cents above 440 Hz is 440 x 2^0.01, about 443.06 Hz.
double centsAbove(double hertz, double cents) { return hertz * std::pow(2.0, cents / 1200.0); }

} // namespace

// The level is the whole number of cents over 100: 445 Hz lies 19.56 cents above A, which shows as
// "20" and 0.2. The text carries no sign, so 61.7 Hz, about one cent below its note, shows " 1"
// with a level of -0.01. When the nearest semitone is not itself one of the tuning's notes, as
// with 466.16 Hz in mode 1, arrows replace the number and the level goes to the end of the meter
// at 0.45.
TEST_F(Strobe, FrequenciesBecomeNoteCentsAndIndicators)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float hertz;
        int mode;
        int offset;
        const char* note;
        const char* cents;
        const char* state;
        float level;
    } cases[] = {
        {440.0f, 0, 0, "A", " 0", "in tune", 0.0f},
        {445.0f, 0, 0, "A", "20", "sharp", 0.2f},
        {82.4f, 1, 0, "6", " 0", "in tune", 0.0f},
        {466.16f, 1, 0, "2", ">>", "flat", -0.45f},
        {61.7f, 2, 0, "L", " 1", "in tune", -0.01f},
        {55.0f, 2, 0, "3", " 0", "in tune", 0.0f},
        {130.8f, 2, 0, "H", " 0", "in tune", 0.0f},
        {73.42f, 1, 2, "6", " 0", "in tune", 0.0f}, // D2 named like E2 in a drop tuning
        {261.63f, 1, 0, "2", "<<", "sharp", 0.45f},
        {0.0f, 0, 0, "-", "-", "standby", 0.0f},
        {-5.0f, 0, 0, "-", "-", "standby", 0.0f},
        {7.0f, 0, 0, "-", "-", "standby", 0.0f}, // below MIDI note 0
        {nan, 0, 0, "-", "-", "standby", 0.0f},
        {inf, 0, 0, "-", "-", "standby", 0.0f},
        {25000.0f, 0, 0, "-", "-", "standby", 0.0f},
    };
    for (const auto& c : cases) {
        // The level is put back to zero so that a nonzero level read below has to come from this
        // case and not from the one before. Mode and offset are set ahead of the frequency, whose
        // note they name.
        strobe->setLevel(0.0f);
        strobe->setMode(c.mode);
        strobe->setNoteOffset(c.offset);
        strobe->setFrequency(c.hertz);
        EXPECT_EQ(note->getText(), c.note) << c.hertz;
        EXPECT_EQ(cents->getText(), c.cents) << c.hertz;
        EXPECT_EQ(state(), c.state) << c.hertz;
        EXPECT_NEAR(strobe->getLevel(), c.level, 1e-6) << c.hertz;
        EXPECT_EQ(strobe->hasNote(), std::string(c.note) != "-") << c.hertz;
    }
}

TEST_F(Strobe, InTuneWithinOneCentSharpAndFlatFromTwo)
{
    // The ends stay at 49 cents because at 50 the tone lies midway between two semitones and the
    // nearest note is no longer certain to be A. The cast to float shifts each tone a little, so
    // the limits of one and two cents have to hold for values that are not exact.
    const struct {
        double cents;
        const char* state;
    } cases[] = {{-2, "flat"}, {-1, "in tune"}, {0, "in tune"}, {1, "in tune"}, {2, "sharp"}, {-49, "flat"}, {49, "sharp"}};
    for (const auto& c : cases) {
        strobe->setFrequency(float(centsAbove(440.0, c.cents)));
        EXPECT_EQ(state(), c.state) << c.cents;
        EXPECT_EQ(strobe->isInTune(), std::string(c.state) == "in tune") << c.cents;
        EXPECT_EQ(note->getText(), "A") << c.cents;
    }
}

TEST(TunerNaming, EveryModeNamesEveryPitchClassInLowMiddleAndHighOctaves)
{
    // Per mode, pitch classes C..B: "name direction" below octave 4 (notes
    // 36..47), in it (48..59) and above it (60..71).
    const struct {
        int mode;
        const char* low;
        const char* middle;
        const char* high;
    } rows[] = {
        {0, "C0 C#0 D0 D#0 E0 F0 F#0 G0 G#0 A0 A#0 B0", "C0 C#0 D0 D#0 E0 F0 F#0 G0 G#0 A0 A#0 B0",
         "C0 C#0 D0 D#0 E0 F0 F#0 G0 G#0 A0 A#0 B0"},
        {1, "7+ 4- 40 4+ 60 6+ 3- 30 5- 50 7- 70", "2+ 4- 40 4+ 10 1+ 3- 30 5- 50 2- 20",
         "2+ 4- 40 4+ 10 1+ 3- 30 5- 50 2- 20"},
        {2, "H0 2- 20 4- 40 4+ 1- 10 1+ 30 3+ L0", "H0 2- 20 4- 40 4+ 1- 10 1+ 30 3+ L0",
         "H0 2- 20 4- 40 4+ 1- 10 1+ 30 3+ L0"},
        {3, "-- D- D0 D+ D+ F#- F#0 F#+ A- A0 A+ A+", "-- D- D0 D+ D+ F#- F#0 F#+ A- A0 A+ A+",
         "-- D- D0 D+ D+ F#- F#0 F#+ A- A0 A+ A+"},
        {4, "B+ -- E- E- E0 E+ G#- G#- G#0 G#+ B- B0", "B+ -- E- E- E0 E+ G#- G#- G#0 G#+ B- B0",
         "B+ -- E- E- E0 E+ G#- G#- G#0 G#+ B- B0"},
        {5, "B+ D- D0 D+ D+ G- G- G0 G+ G+ B- B0", "B+ D- D0 D+ D+ G- G- G0 G+ G+ B- B0",
         "B+ D- D0 D+ D+ G- G- G0 G+ G+ B- B0"},
        {6, "C#- C#0 C#+ C#+ E0 E+ E+ E+ A- A0 A+ A+", "C#- C#0 C#+ C#+ E0 E+ E+ E+ A- A0 A+ A+",
         "C#- C#0 C#+ C#+ E0 E+ E+ E+ A- A0 A+ A+"},
        {7, "-- 6- 60 6+ 6+ -- -- -- 5- 50 5+ 5+", "-- 4- 40 4+ 4+ -- -- 30 2- 20 2+ 2+",
         "-- 1- 10 1+ 1+ -- -- 30 2- 20 2+ 2+"},
    };
    // Each cell is a name followed by the sign of its direction: minus when the pitch lies below
    // the named note, plus when above, 0 when on it. In mode 1 note 40 gives "60", which is name
    // "6" and direction 0, and note 39 gives "4+". A cell "--" is the name "-" with a negative
    // direction.
    for (const auto& row : rows) {
        const char* octaves[3] = {row.low, row.middle, row.high};
        for (int o = 0; o < 3; ++o) {
            std::string named;
            for (int p = 0; p < 12; ++p) {
                // The 7 is a value that nameNote has to overwrite on each call; if it were left
                // standing, the cell would print a plus and fail wherever a minus or 0 is
                // expected.
                int direction = 7;
                named += (p ? " " : "") + std::string(TunerStrobe::nameNote(row.mode, 36 + 12 * o + p, direction));
                named += direction < 0 ? "-" : direction > 0 ? "+" : "0";
            }
            EXPECT_EQ(named, octaves[o]) << "mode " << row.mode << " octave " << 3 + o;
        }
    }
    // Modes run from 0 to 7, so 8 and -1 are outside them, and -3 is no note. The direction starts
    // at 5 so that the 0 read after the first call must have been written by it.
    int direction = 5;
    EXPECT_STREQ(TunerStrobe::nameNote(8, 69, direction), "-");
    EXPECT_EQ(direction, 0);
    EXPECT_STREQ(TunerStrobe::nameNote(-1, 69, direction), "-");
    EXPECT_STREQ(TunerStrobe::nameNote(1, -3, direction), "-");
    EXPECT_EQ(direction, 0);
}

TEST_F(Strobe, TheStrobeDrawsThreeBarsFromThePhase)
{
    // 112 wide: half = 50; bar k at 10 + 50 + (q_k x 50 cut) + 2, 9 wide.
    const struct {
        float phase;
        int32_t bars[3];
    } cases[] = {{0.0f, {62, 95, 29}}, {0.5f, {87, 21, 54}}, {-0.9f, {17, 51, 83}}};
    strobe->setStrobeDisplay(true);
    for (const auto& c : cases) {
        strobe->setStrobePhase(c.phase);
        draw();
        std::vector<bool> lit(200, false);
        for (int32_t x = 10; x < 122; ++x)
            lit[size_t(x)] = pixel(x, 25) == TunerStrobe::kBarColour;
        for (int32_t left : c.bars) {
            // The dark columns on both sides, together with the lit ones between, show that the
            // bar is exactly nine pixels wide and in its exact place.
            EXPECT_FALSE(lit[size_t(left - 1)]) << c.phase << " bar " << left;
            for (int32_t x = left; x < left + 9; ++x)
                EXPECT_TRUE(lit[size_t(x)]) << c.phase << " x " << x;
            EXPECT_FALSE(lit[size_t(left + 9)]) << c.phase << " bar " << left;
        }
        const int32_t x = c.bars[0] + 4;
        EXPECT_EQ(pixel(x, 11), TunerStrobe::kBackgroundColour) << "two pixels of background above the bars";
        EXPECT_EQ(pixel(x, 12), TunerStrobe::kBarColour);
        EXPECT_EQ(pixel(x, 37), TunerStrobe::kBarColour);
        EXPECT_EQ(pixel(x, 38), TunerStrobe::kBackgroundColour);
    }
}

// The display is drawn again only when what it shows moves: the same
// reading, or silence after silence, draws nothing; another bar position,
// the in-tune state, a note coming or going, or the strobe's bars do.
TEST_F(Strobe, OnlyAReadingThatMovesTheDisplayDrawsItAgain)
{
    // The steps build on one another: each is compared with the display the step before it left,
    // so they cannot be reordered or run alone. At 12.01 cents the bar stays put because 0.12 x
    // 112 and 0.1201 x 112 both cut to 13.
    const struct {
        const char* what;
        std::function<void()> step;
        bool drawn;
    } steps[] = {
        {"12 cents sharp", [&] { strobe->setFrequency(float(centsAbove(440.0, 12))); }, true},
        {"the same reading", [&] { strobe->setFrequency(float(centsAbove(440.0, 12))); }, false},
        {"a hair off, the same pixels", [&] { strobe->setFrequency(float(centsAbove(440.0, 12.01))); }, false},
        {"in tune", [&] { strobe->setFrequency(440.0f); }, true},
        {"silence", [&] { strobe->setFrequency(0.0f); }, true},
        {"silence again", [&] { strobe->setFrequency(0.0f); }, false},
        {"the strobe shown", [&] { strobe->setStrobeDisplay(true); strobe->setFrequency(0.0f); }, true},
        {"the same phase", [&] { strobe->setStrobePhase(0.0f); strobe->setFrequency(0.0f); }, false},
        {"a new phase", [&] { strobe->setStrobePhase(0.5f); strobe->setFrequency(0.0f); }, true},
    };
    // Setting up the strobe may leave marks of its own; they are cleared here, or the first step
    // would count as drawn whatever it did.
    strobe->getAndClearInvalidAspects();
    for (const auto& s : steps) {
        s.step();
        // Reading the aspects also clears them, so they are read once per step and the next step
        // starts with none.
        EXPECT_EQ(strobe->getAndClearInvalidAspects() != 0, s.drawn) << s.what;
    }
}

TEST_F(Strobe, TheCentsMeterDrawsItsBarLineAndGrid)
{
    // 12 cents sharp: centre 66, bar centre 66 + (0.12 x 112 cut) = 79.
    strobe->setFrequency(float(centsAbove(440.0, 12)));
    draw();
    EXPECT_EQ(pixel(79, 25), TunerStrobe::kCentsLineColour);
    // The bar reaches six pixels to each side of its centre, columns 73 to 85, so 72 and 86 are
    // the first background columns. Column 77 is the grid line at 66 + 11.
    EXPECT_EQ(pixel(73, 25), TunerStrobe::kBarColour);
    EXPECT_EQ(pixel(85, 25), TunerStrobe::kBarColour);
    EXPECT_EQ(pixel(72, 25), TunerStrobe::kBackgroundColour);
    EXPECT_EQ(pixel(86, 25), TunerStrobe::kBackgroundColour);
    EXPECT_EQ(pixel(77, 25), TunerStrobe::kGridColour) << "the grid lies over the bar";
    EXPECT_EQ(pixel(79, 11), TunerStrobe::kBackgroundColour);
    // In tune: the bar in the in-tune colour at the centre.
    strobe->setFrequency(440.0f);
    draw();
    EXPECT_EQ(pixel(62, 25), TunerStrobe::kInTuneColour);
    EXPECT_EQ(pixel(66, 25), TunerStrobe::kGridCentreColour);
    // Standby: the grid alone, at the centre and +-0.1 .. 0.4 of the width.
    strobe->setFrequency(0.0f);
    draw();
    for (int32_t x = 10; x < 122; ++x) {
        // The distances are 0.1 to 0.4 of 112 cut to whole pixels: 11.2, 22.4, 33.6 and 44.8
        // become 11, 22, 33 and 44. The lines start at the top row, 10, whereas the bar leaves a
        // margin there.
        const int32_t d = std::abs(x - 66);
        const bool line = d == 0 || d == 11 || d == 22 || d == 33 || d == 44;
        EXPECT_EQ(pixel(x, 20), line ? TunerStrobe::kGridColour : TunerStrobe::kBackgroundColour) << x;
        EXPECT_EQ(pixel(x, 10), line ? TunerStrobe::kGridColour : TunerStrobe::kBackgroundColour) << x;
    }
}

TEST_F(Strobe, ALevelIsLimitedToTheMeter)
{
    strobe->setLevel(3.0f);
    EXPECT_FLOAT_EQ(strobe->getLevel(), 0.45f);
    strobe->setLevel(-0.7f);
    EXPECT_FLOAT_EQ(strobe->getLevel(), -0.45f);
    // Comparisons with NaN are false, so limiting to the two ends would not by itself catch it; it
    // has to come out as the centre, 0.
    strobe->setLevel(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(strobe->getLevel(), 0.0f);
}

TEST(StrobeAlone, CompanionsMayBeMissing)
{
    // No label, indicator or parameter is set here, so setFrequency has to cope with each
    // companion being null, both when a note comes and when it goes.
    TunerStrobe strobe;
    strobe.setFrequency(445.0f);
    EXPECT_TRUE(strobe.hasNote());
    strobe.setFrequency(0.0f);
    EXPECT_FALSE(strobe.hasNote());
    tick(strobe); // unbound: nothing happens
}

namespace {

struct TunerInRack : FormSurface {
    TunerInRack() { tuner = db.getSoundDatabase()->getRack()->getTuner(); }
    // The bound controls go before the rack, as panels go before their components.
    ~TunerInRack() override { form.removeAllControls(); }
    QZ::VANE::COMP::ParameterBase* param(const char* name) { return tuner->getAudio()->findParameterByName(name); }
    // Members of this struct are destroyed before its FormSurface base, so the rack goes first; a
    // control still bound to a tuner parameter by then would refer to a destroyed object. The
    // tuner pointer is borrowed from this rack.
    korvane_test::ProductDatabase db;
    QZ::VANE::COMP::Component* tuner = nullptr;
};

} // namespace

TEST_F(TunerInRack, TheStrobeFollowsTheTunerOnEveryTick)
{
    auto* noteLabel = place(new QZ::XGL::LabelControl(), 2);
    auto* strobe = place(new TunerStrobe(), 1);
    strobe->setPosition(Rect(10, 10, 122, 40));
    strobe->setNoteLabel(noteLabel);
    strobe->setParameter(param("Freq"));
    EXPECT_EQ(noteLabel->getText(), "-") << "silence";
    // One second of a 445 Hz tone at 44100 samples a second. It lies 19.56 cents above A, so the
    // level should settle near 0.2; the bounds of 0.1 and 0.3 leave room for the error of a
    // measured frequency.
    std::vector<float> tone(44100);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.3 * std::sin(2.0 * M_PI * 445.0 * double(i) / 44100.0));
    korvane_test::runRack(db, tone, tone);
    // The strobe reads its parameter when it is ticked, so running the rack has to come first and
    // the labels are checked only after the tick.
    tick(*strobe);
    EXPECT_EQ(noteLabel->getText(), "A");
    EXPECT_GT(strobe->getLevel(), 0.1f);
    EXPECT_LT(strobe->getLevel(), 0.3f);
    // The display mode and the drop come from the tuner's audio data.
    param("Strobe On")->setValue(1);
    param("Drop")->setValue(-2); // tuned two semitones down: a played A is named B
    tick(*strobe);
    EXPECT_EQ(noteLabel->getText(), "B");
    draw();
    int bars = 0;
    for (int32_t x = 10; x < 122; ++x)
        bars += pixel(x, 25) == TunerStrobe::kBarColour && pixel(x - 1, 25) != TunerStrobe::kBarColour;
    EXPECT_EQ(bars, 3);
}

TEST_F(TunerInRack, TheNoteLabelNamesPitchClasses)
{
    auto* label = place(new QZ::VANE::GUI::VaneTunerNote(), 1);
    label->setText("?");
    QZ::VANE::COMP::ParameterBase* pitch = param("Tone Pitch");
    label->setParameter(pitch);
    const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The loop starts at 1 because the parameter does not go down to 0, as the tone step test
    // shows, so names[0] only keeps the indices in line. It ends on 11, which leaves the "B" that
    // the check after it relies on; a value of 12 wrapped round would show "C".
    for (int v = 1; v < 12; ++v) {
        pitch->setValue(v);
        tick(*label);
        EXPECT_EQ(label->getText(), names[v]) << v;
    }
    pitch->setValue(12);
    tick(*label);
    EXPECT_EQ(label->getText(), "B") << "a value outside 0..11 keeps the text";
}

// A step past either end still succeeds, but the parameter limits what is stored: 1 - 1 is kept as
// 1 and 127 + 1 as 127. Without a component there is nothing to step and the result is false.
TEST_F(TunerInRack, ToneStepsAreUndoableAndStayInTheParametersRange)
{
    QZ::VANE::COMP::ParameterBase* pitch = param("Tone Pitch");
    const auto value = [&] {
        int v = 0;
        pitch->getValue(v);
        return v;
    };
    pitch->setValue(2);
    ASSERT_TRUE(QZ::VANE::GUI::TunerToneStep::step(tuner, -1));
    EXPECT_EQ(value(), 1);
    ASSERT_TRUE(QZ::VANE::GUI::TunerToneStep::step(tuner, -1)); // a record for 0, stored as 1
    EXPECT_EQ(value(), 1);
    pitch->setValue(127);
    ASSERT_TRUE(QZ::VANE::GUI::TunerToneStep::step(tuner, +1));
    EXPECT_EQ(value(), 127);
    QZ::PM::UndoBuffer& undo = *db.getUndoBuffer();
    // The undo name is read with the buffer locked. The check in between is an EXPECT because a
    // failing ASSERT would return from the test with the lock still held.
    undo.lockCriticalSection();
    EXPECT_EQ(undo.getCurrentUndoName(), "Tuner Tone Pitch");
    undo.unlockCriticalSection();
    EXPECT_FALSE(QZ::VANE::GUI::TunerToneStep::step(nullptr, 1));
}

}  // namespace TunerDisplays_test
