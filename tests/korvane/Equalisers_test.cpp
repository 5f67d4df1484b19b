// The three equaliser components: parameter tables and texts, their audio
// units in the rack harness (pass-through at the defaults, curve accessors on
// the live data or the internal copy, rate changes) and their presets.
#include "ComponentHarness.h"

#include "src/components/EQ_Graphic/EQ_GraphicAU_COMP.h"
#include "src/components/EQ_Graphic/EQ_Graphic_COMP.h"
#include "src/components/EQ_Param/EQ_ParamAU_COMP.h"
#include "src/components/EQ_Param/EQ_Param_COMP.h"
#include "src/components/EQ_Shelf/EQ_ShelfAU_COMP.h"
#include "src/components/EQ_Shelf/EQ_Shelf_COMP.h"
#include "support/DSPStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

struct tRow {
    const char* name;
    const char* id;
    float normedDefault;
    const char* text; // at the default
};

struct tEQ {
    const char* label;
    std::function<Component*()> create;
    unsigned long tableID;
    uint32_t forms[3];
    int latency;
    std::vector<tRow> rows;
};

const std::vector<tEQ>& equalisers()
{
    static const std::vector<tEQ> all = {
        {"Shelf EQ", [] { return new EQ_Shelf(); }, 25000, {155, 156, 256}, 0,
         {{"Volume", "Vol", 0.5f, " +0.0dB"},
          {"Lo Freq", "F1", 0.4f, " 191 Hz"},
          {"Lo Gain", "G1", 0.5f, " +0.0dB"},
          {"Hi Freq", "F2", 0.6f, "2091 Hz"},
          {"Hi Gain", "G2", 0.5f, " +0.0dB"}}},
        {"Param EQ", [] { return new EQ_Param(); }, 26000, {160, 159, 163}, 1,
         {{"Volume", "Vol", 0.5f, " +0.0dB"},
          {"Freq 1", "F1", 0.4f, " 317 Hz"},
          {"Gain 1", "G1", 0.5f, " +0.0dB"},
          {"Q 1", "Q1", 0.5f, "0.50"},
          {"Freq 2", "F2", 0.6f, "1262 Hz"},
          {"Gain 2", "G2", 0.5f, " +0.0dB"},
          {"Q 2", "Q2", 0.5f, "0.50"}}},
        {"Graphic EQ", [] { return new EQ_Graphic(); }, 32000, {197, 196, 237}, 1,
         {{"Volume", "V", 0.5f, " +0.0dB"},
          {"Min Freq", "mi", 0.5f, " 127 Hz"},
          {"Max Freq", "ma", 0.5f, "4067 Hz"},
          {"Gain Range", "r", 0.5f, " 15.5dB"},
          {"Band 1", "b1", 0.5f, "+0.00"},
          {"Band 2", "b2", 0.5f, "+0.00"},
          {"Band 3", "b3", 0.5f, "+0.00"},
          {"Band 4", "b4", 0.5f, "+0.00"},
          {"Band 5", "b5", 0.5f, "+0.00"},
          {"Band 6", "b6", 0.5f, "+0.00"},
          {"Band 7", "b7", 0.5f, "+0.00"},
          {"Band 8", "b8", 0.5f, "+0.00"}}},
    };
    return all;
}

class Equalisers : public ::testing::Test {
protected:
    void SetUp() override { startDSPOnce(); }

    // Created and set up as the rack's insertion does, outside a rack.
    std::unique_ptr<Component> configured(const tEQ& eq)
    {
        std::unique_ptr<Component> component(eq.create());
        configureComponent(component.get(), m_db, true);
        return component;
    }

    FakeDatabase m_db;
};

std::string textOf(ParameterBase* parameter, float normed, Component* component)
{
    std::string text = "untouched";
    parameter->getValueToText()(normed, text, component);
    return text;
}

std::vector<float> testSignal(size_t frames)
{
    std::vector<float> x(frames);
    for (size_t i = 0; i < frames; ++i)
        x[i] = 0.4f * std::sin(0.021f * static_cast<float>(i)) + 0.2f * std::sin(0.33f * static_cast<float>(i));
    return x;
}

} // namespace

TEST_F(Equalisers, ParameterTables)
{
    for (const tEQ& eq : equalisers()) {
        auto component = configured(eq);
        EXPECT_EQ(component->getComponentsTableID(), eq.tableID);
        EXPECT_EQ(component->getSmallUIID(), eq.forms[0]);
        EXPECT_EQ(component->getMidUIID(), eq.forms[1]);
        EXPECT_EQ(component->getBigUIID(), eq.forms[2]);
        ComponentAudio* audio = component->getAudio();
        EXPECT_EQ(audio->getParameterCollection().size(), eq.rows.size() + 1) << eq.label;
        ParameterBase* onOff = audio->findParameterByName("On/Off");
        ASSERT_NE(onOff, nullptr);
        EXPECT_STREQ(onOff->getShortID(), "Pwr");
        for (const tRow& row : eq.rows) {
            ParameterBase* p = audio->findParameterByName(row.name);
            ASSERT_NE(p, nullptr) << eq.label << ": " << row.name;
            EXPECT_STREQ(p->getShortID(), row.id) << eq.label << ": " << row.name;
            EXPECT_TRUE(p->isFloat()) << eq.label << ": " << row.name;
            float normedDefault = -1.0f;
            p->getDefaultValue(normedDefault);
            EXPECT_EQ(normedDefault, row.normedDefault) << eq.label << ": " << row.name;
            EXPECT_EQ(p->getNormedValue(), row.normedDefault) << eq.label << ": " << row.name;
            EXPECT_EQ(textOf(p, p->getNormedValue(), component.get()), row.text) << eq.label << ": " << row.name;
            EXPECT_TRUE(p->hasFlag(ParameterBase::kSaved)) << eq.label << ": " << row.name;
            EXPECT_FALSE(p->hasFlag(ParameterBase::kOwnsAdaptor)) << eq.label << ": " << row.name;
            // Without a component the equalisers' own display functions leave
            // the text alone (the shared ones of the framework ignore it).
            const ValueToTextFunction shared[] = {CONV::zero_to_one, CONV::minus_one_to_one};
            if (std::find(std::begin(shared), std::end(shared), p->getValueToText()) == std::end(shared)) {
                EXPECT_EQ(textOf(p, 0.3f, nullptr), "untouched") << eq.label << ": " << row.name;
            }
        }
    }
}

// Every display text of the three components, at the ends and in between.
TEST_F(Equalisers, DisplayTexts)
{
    const struct {
        size_t eq;
        const char* name;
        float normed;
        const char* text;
    } cases[] = {
        {0, "Volume", 0.0f, "-20.0dB"},     {0, "Volume", 1.0f, "+20.0dB"},    {0, "Lo Gain", 0.25f, "-10.0dB"},
        {0, "Hi Gain", 1.0f, "+20.0dB"},    {0, "Lo Freq", 0.0f, "  40 Hz"},   {0, "Lo Freq", 0.5f, " 283 Hz"},
        {0, "Lo Freq", 1.0f, "2000 Hz"},    {0, "Hi Freq", 0.0f, " 200 Hz"},   {0, "Hi Freq", 0.5f, "1414 Hz"},
        {0, "Hi Freq", 1.0f, "10000 Hz"},   {1, "Gain 1", 1.0f, "+20.0dB"},    {1, "Gain 2", 0.0f, "-20.0dB"},
        {1, "Volume", 0.0f, "-20.0dB"},     {1, "Freq 1", 0.0f, "  20 Hz"},    {1, "Freq 2", 1.0f, "20000 Hz"},
        {1, "Freq 1", 0.5f, " 632 Hz"},     {1, "Q 1", 0.0f, "0.00"},          {1, "Q 2", 1.0f, "1.00"},
        {2, "Volume", 0.75f, "+10.0dB"},    {2, "Min Freq", 0.0f, "  26 Hz"},  {2, "Min Freq", 1.0f, " 622 Hz"},
        {2, "Max Freq", 0.0f, "1109 Hz"},   {2, "Max Freq", 1.0f, "14917 Hz"}, {2, "Gain Range", 0.0f, "  1.0dB"},
        {2, "Gain Range", 1.0f, " 30.0dB"}, {2, "Band 1", 0.0f, "-1.00"},      {2, "Band 8", 0.75f, "+0.50"},
    };
    for (const auto& c : cases) {
        auto component = configured(equalisers()[c.eq]);
        ParameterBase* p = component->getAudio()->findParameterByName(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(textOf(p, c.normed, component.get()), c.text) << equalisers()[c.eq].label << ": " << c.name;
    }
}

// At the defaults each equaliser passes its input unchanged, the parametric
// and the graphic one a sample late.
TEST_F(Equalisers, DefaultsPassTheSignalInTheRack)
{
    const std::vector<float> in = testSignal(4096);
    for (const tEQ& eq : equalisers()) {
        RackHarness rack(&m_db);
        rack.insert(new HostInComponent());
        rack.insert(eq.create());
        std::vector<float> outL(in.size()), outR(in.size());
        rack.process(in.data(), in.data(), outL.data(), outR.data(), static_cast<int>(in.size()));
        // Past the fade-in of the resume at insertion:
        for (size_t i = 2048; i < in.size(); ++i) {
            ASSERT_NEAR(outL[i], in[i - eq.latency], 1e-5f) << eq.label << " at " << i;
            ASSERT_EQ(outL[i], outR[i]) << eq.label;
        }
    }
}

// A changed parameter reaches the live kernel and is heard: the shelving
// equaliser's low shelf at +20 dB (corner 191 Hz) lifts a 50 Hz tone by what
// the analog shelf gives there.
TEST_F(Equalisers, ParameterChangesReachTheLiveKernel)
{
    RackHarness rack(&m_db);
    rack.insert(new HostInComponent());
    auto* shelf = new EQ_Shelf();
    rack.insert(shelf);
    shelf->getAudio()->findParameterByName("Lo Gain")->setValue(1.0f);
    std::vector<float> in(8820), outL(in.size()), outR(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.01f * std::sin(2.0f * 3.14159265f * 50.0f * static_cast<float>(i) / 44100.0f);
    rack.process(in.data(), in.data(), outL.data(), outR.data(), static_cast<int>(in.size()));
    float peakIn = 0.0f, peakOut = 0.0f;
    for (size_t i = in.size() / 2; i < in.size(); ++i) {
        peakIn = std::max(peakIn, std::fabs(in[i]));
        peakOut = std::max(peakOut, std::fabs(outL[i]));
    }
    const double corner = 40.0 * std::pow(50.0, 0.4), root = std::sqrt(10.0);
    const double expected = std::abs(std::complex<double>(corner * root, 50.0) / std::complex<double>(corner / root, 50.0));
    EXPECT_NEAR(20.0 * std::log10(peakOut / peakIn), 20.0 * std::log10(expected), 0.1);
}

// Outside the rack the curve accessors read and clear the internal copy's
// flags; plugged in they use the live data. The volume marks nothing.
TEST_F(Equalisers, CurveAccessorsFollowWhereTheDataLives)
{
    auto* component = new EQ_Graphic();
    configureComponent(component, m_db, true);
    auto* unit = static_cast<EQ_GraphicAU*>(component->getAudio());
    const auto& internal = static_cast<EQ_GraphicAudioData*>(unit->getInternalAudioDataCopy())->getKernel();
    unsigned rows[400], columns[9];
    EXPECT_TRUE(unit->getFilterCurveDirty());
    EXPECT_TRUE(unit->getBandBoundsDirty());
    unit->getFilterCurve(rows, 400, 50);
    unit->getBandBounds(columns, 400);
    EXPECT_FALSE(internal.getFilterCurveDirty());
    EXPECT_FALSE(internal.getBandBoundsDirty());
    const unsigned expected[9] = {93, 121, 150, 179, 207, 236, 265, 293, 322};
    EXPECT_TRUE(std::equal(columns, columns + 9, expected));
    for (const unsigned v : rows)
        EXPECT_NEAR(static_cast<double>(v), 25.0, 1.0);

    unit->findParameterByName("Volume")->setValue(0.9f);
    EXPECT_FALSE(unit->getFilterCurveDirty());
    unit->findParameterByName("Gain Range")->setValue(0.9f);
    EXPECT_TRUE(unit->getFilterCurveDirty());
    EXPECT_FALSE(unit->getBandBoundsDirty());

    RackHarness rack(&m_db);
    rack.insert(new HostInComponent());
    rack.insert(component);
    const auto& live = static_cast<EQ_GraphicAudioData*>(component->getAudioDataPointer())->getKernel();
    unit->getFilterCurve(rows, 400, 50);
    EXPECT_FALSE(live.getFilterCurveDirty());
    unit->findParameterByName("Min Freq")->setValue(0.0f);
    EXPECT_TRUE(unit->getBandBoundsDirty());
    EXPECT_TRUE(live.getBandBoundsDirty());
    unit->getBandBounds(columns, 400);
    EXPECT_FALSE(live.getBandBoundsDirty());
    EXPECT_EQ(columns[0], 0u);
}

// A new sample rate designs the bands again for the same frequencies in Hz.
TEST_F(Equalisers, RateChangeKeepsTheBandsInHertz)
{
    RackHarness rack(&m_db);
    rack.insert(new HostInComponent());
    auto* eq = new EQ_Param();
    rack.insert(eq);
    ComponentAudio* audio = eq->getAudio();
    std::vector<float> in(512, 0.0f), outL(512), outR(512);
    const auto bandX = [&] {
        rack.process(in.data(), in.data(), outL.data(), outR.data(), 512);
        return static_cast<EQ_ParamAudioData*>(eq->getAudioDataPointer())->getKernel().ramp().target(0);
    };
    const double hertz = QZ::DSP::EQ_Param::bandFrequency(0.4f);
    EXPECT_NEAR(bandX(), M_PI * hertz / 44100.0, 1e-7);
    // What the rack does on a rate change: suspend, rate, values again, resume.
    eq->suspend();
    audio->setSampleRate(96000.0f, 128);
    audio->sendCapsuleValuesToAudioEngine();
    eq->resume();
    EXPECT_NEAR(bandX(), M_PI * hertz / 96000.0, 1e-7);
}

TEST_F(Equalisers, PresetSaveLoadSaveIsIdentical)
{
    for (const tEQ& eq : equalisers()) {
        auto first = configured(eq);
        float x = 0.1f;
        for (const auto& entry : first->getAudio()->getParameterCollection()) {
            if (entry.second->isFloat())
                entry.second->setValue(x += 0.07f);
        }
        const std::vector<uint8_t> saved = saveToBytes([&](QZ::GP::Stream& s) { first->saveLocalPreset(s); });
        auto second = configured(eq);
        loadFromBytes(saved, [&](QZ::GP::Stream& s) { second->loadLocalPreset(s); });
        EXPECT_EQ(saveToBytes([&](QZ::GP::Stream& s) { second->saveLocalPreset(s); }), saved) << eq.label;
        for (const auto& entry : first->getAudio()->getParameterCollection()) {
            EXPECT_EQ(entry.second->getNormedValue(),
                      second->getAudio()->findParameterByName(entry.first.c_str())->getNormedValue())
                << eq.label << ": " << entry.first;
        }
    }
}
