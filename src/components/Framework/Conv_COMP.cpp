#include "src/components/Framework/Conv_COMP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/NumberText_DSP.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace QZ::VANE::COMP::CONV {

using QZ::DSP::formatNumber;

namespace {

// Comparisons are false for NaN, so a NaN reads as the "low" text.
void choose(std::string& text, float x, const char* high, const char* low)
{
    // clear + append rather than operator=(const char*): GCC 12 reports a
    // false -Wrestrict for the latter at -O2.
    text.clear();
    text.append(x >= 0.5f ? high : low);
}

} // namespace

void on_off(float x, std::string& text, Component*) { choose(text, x, "on", "off"); }
void false_true(float x, std::string& text, Component*) { choose(text, x, "true", "false"); }
void hz(float x, std::string& text, Component*) { choose(text, x, "60 Hz", "50 Hz"); }
void plus_minus(float x, std::string& text, Component*) { choose(text, x, "+", "-"); }

void variac(float x, std::string& text, Component*) { formatNumber(text, "%3.0f VAC", 220.0f * x); }
void zero_to_ten(float x, std::string& text, Component*) { formatNumber(text, "%2.2f", 10.0f * x); }

// The knob "goes to eleven": below the top it reads 0..9.99, at the top 11.00.
void zero_to_eleven(float x, std::string& text, Component*)
{
    formatNumber(text, "%2.2f", x < 1.0f ? 10.0f * x : x * 1.1f * 10.0f);
}

void one_to_ten(float x, std::string& text, Component*) { formatNumber(text, "%2.2f", 1.0f + 9.0f * x); }
void one_to_twelve(float x, std::string& text, Component*) { formatNumber(text, "%2.2f", 1.0f + 11.0f * x); }
void zero_to_one(float x, std::string& text, Component*) { formatNumber(text, "%1.2f", x); }
void minus_one_to_one(float x, std::string& text, Component*) { formatNumber(text, "%+1.2f", 2.0f * x - 1.0f); }
void percent(float x, std::string& text, Component*) { formatNumber(text, "%4.1f %%", 100.0f * x); }

void between(float x, std::string& text, const char* low, const char* high)
{
    if (x == 0.5f) {
        text = "Center";
    } else if (x == 0.0f) {
        text = low;
    } else if (x == 1.0f) {
        text = high;
    } else {
        formatNumber(text, "%3.0f ", std::fabs(200.0f * x - 100.0f));
        text.append(x < 0.5f ? low : high);
    }
}

void left_to_right(float x, std::string& text, Component*) { between(x, text, "Left", "Right"); }

void lexical(float x, std::string& text, Component*)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(7);
    out << static_cast<double>(x);
    text = out.str();
}

// Level knobs span 38.1697 dB (= 20 log10(81)) below 0 dB. The law subtracts
// the table value at the bottom (1/81) and rescales by 81/80 so that the knob
// reaches silence at 0 and exactly unity at 1.
float masterVolumeGain(float x)
{
    const float t = (38.1697f * x - 38.1697f) * QZ::DSP::ExpTable::kEntriesPerDB + QZ::DSP::ExpTable::kUnityIndex;
    // The table lookup keeps any index (NaN, huge, negative) inside the table.
    const float e = QZ::DSP::ExpTable::getValue(t);
    return (e - 0.0123456791f) * 1.0125f;
}

void master_volume(float x, std::string& text, Component*)
{
    const float g = masterVolumeGain(x);
    if (static_cast<double>(g) >= 1e-5)
        formatNumber(text, "%+5.1fdB", 20.0f * std::log10(g));
    else
        text = "-Inf dB";
}

} // namespace QZ::VANE::COMP::CONV
