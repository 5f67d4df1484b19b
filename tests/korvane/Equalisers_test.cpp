// The three equaliser components: their registration rows, parameter tables
// and texts, and their audio units in the real compiled rack (inserted through
// the registry: pass-through at the defaults, parameter changes heard, curve
// accessors on the live data or the internal copy, rate changes) and their
// presets.
#include "DynamicsRack.h"
#include "RegistryRows.h"

#include "src/components/EQ_Graphic/EQ_GraphicAU_COMP.h"
#include "src/components/EQ_Graphic/EQ_Graphic_COMP.h"
#include "src/components/EQ_Param/EQ_ParamAU_COMP.h"
#include "src/components/EQ_Param/EQ_Param_COMP.h"
#include "src/components/EQ_Shelf/EQ_ShelfAU_COMP.h"
#include "src/components/EQ_Shelf/EQ_Shelf_COMP.h"
#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "support/DSPStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace Equalisers_test {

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
    unsigned long tableID;
    uint32_t forms[3];
    uint32_t icons[3]; // registry row: normal, mouse over, pressed
    uint32_t infoForm;
    const char* infoFile;
    int latency;
    std::vector<tRow> rows;
};

const std::vector<tEQ>& equalisers()
{
    static const std::vector<tEQ> all = {
        {"Shelf EQ", 25000, {155, 156, 256}, {263, 264, 262}, 157, "EQ_Shelf.cid", 0,
         {{"Volume", "Vol", 0.5f, " +0.0dB"},
          {"Lo Freq", "F1", 0.4f, " 191 Hz"},
          {"Lo Gain", "G1", 0.5f, " +0.0dB"},
          {"Hi Freq", "F2", 0.6f, "2091 Hz"},
          {"Hi Gain", "G2", 0.5f, " +0.0dB"}}},
        {"Param EQ", 26000, {160, 159, 163}, {260, 261, 259}, 162, "EQ_Parametric.cid", 1,
         {{"Volume", "Vol", 0.5f, " +0.0dB"},
          {"Freq 1", "F1", 0.4f, " 317 Hz"},
          {"Gain 1", "G1", 0.5f, " +0.0dB"},
          {"Q 1", "Q1", 0.5f, "0.50"},
          {"Freq 2", "F2", 0.6f, "1262 Hz"},
          {"Gain 2", "G2", 0.5f, " +0.0dB"},
          {"Q 2", "Q2", 0.5f, "0.50"}}},
        {"Graphic EQ", 32000, {197, 196, 237}, {257, 258, 53}, 195, "EQ_Graphic.cid", 1,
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

    // A new component of the type from the registry, set up as the rack
    // model sets up a component it takes in (rate, defaults, resume), but not
    // in the chain.
    Component* created(unsigned long tableID)
    {
        Component* component = m_db.getComponentsDatabase()->createComponent(static_cast<int>(tableID));
        EXPECT_NE(component, nullptr) << tableID;
        configureForRack(m_db, component);
        component->getAudio()->setSampleRate(m_db.getSampleRate(), m_db.getControlPeriod());
        component->getAudio()->setDefaultParamValues();
        component->resume();
        return component;
    }

    // A new component of the type from the registry in the rack's chain.
    Component* inserted(unsigned long tableID)
    {
        Component* component = m_db.getComponentsDatabase()->createComponent(static_cast<int>(tableID));
        EXPECT_NE(component, nullptr) << tableID;
        insertIntoRack(m_db, component);
        return component;
    }

    // The same signal into both inputs; the left and right outputs.
    StereoRun play(const std::vector<float>& in) { return runRack(m_db, in, in); }

    ProductDatabase m_db;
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

// The three rows of the "EQ" category: identity, icons, info, order, and the
// types they create.
TEST_F(Equalisers, RegistryRows)
{
    const QZ::VANE::DB::ComponentsDatabase& registry = *m_db.getComponentsDatabase();
    const std::vector<unsigned long> order = categoryOrder(registry, "EQ");
    ASSERT_GE(order.size(), equalisers().size());
    for (size_t row = 0; row < equalisers().size(); ++row) {
        const tEQ& eq = equalisers()[row];
        EXPECT_EQ(order[row], eq.tableID) << eq.label; // the category's first three icons
        ComponentDescriptor* descriptor = registry.getDescriptor(eq.tableID);
        ASSERT_NE(descriptor, nullptr) << eq.label;
        EXPECT_STREQ(descriptor->getName(), eq.label);
        for (int page = 0; page < 3; ++page)
            EXPECT_EQ(descriptor->getIconForm(page), eq.icons[page]) << eq.label;
        EXPECT_EQ(descriptor->getInfoForm(), eq.infoForm) << eq.label;
        EXPECT_STREQ(descriptor->getInfoFile(), eq.infoFile) << eq.label;
        Component* component = inserted(eq.tableID);
        EXPECT_EQ(component->getComponentsTableID(), eq.tableID);
        EXPECT_EQ(component->getSmallUIID(), eq.forms[0]);
        EXPECT_EQ(component->getMidUIID(), eq.forms[1]);
        EXPECT_EQ(component->getBigUIID(), eq.forms[2]);
    }
}

TEST_F(Equalisers, ParameterTables)
{
    for (const tEQ& eq : equalisers()) {
        Component* component = inserted(eq.tableID);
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
            EXPECT_EQ(textOf(p, p->getNormedValue(), component), row.text) << eq.label << ": " << row.name;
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
    Component* components[3];
    for (size_t eq = 0; eq < 3; ++eq)
        components[eq] = inserted(equalisers()[eq].tableID);
    for (const auto& c : cases) {
        ParameterBase* p = components[c.eq]->getAudio()->findParameterByName(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(textOf(p, c.normed, components[c.eq]), c.text) << equalisers()[c.eq].label << ": " << c.name;
    }
}

// At the defaults each equaliser passes its input unchanged, the parametric
// and the graphic one a sample late.
TEST_F(Equalisers, DefaultsPassTheSignalInTheRack)
{
    const std::vector<float> in = testSignal(8192);
    for (const tEQ& eq : equalisers()) {
        Component* component = inserted(eq.tableID);
        const auto [outL, outR] = play(in);
        // Past the rack's 100 ms fade-in after the insertion:
        for (size_t i = 4608; i < in.size(); ++i) {
            ASSERT_NEAR(outL[i], in[i - eq.latency], 1e-5f) << eq.label << " at " << i;
            ASSERT_EQ(outL[i], outR[i]) << eq.label;
        }
        removeFromRack(m_db, component);
    }
}

// A changed parameter reaches the live kernel and is heard: the shelving
// equaliser's low shelf at +20 dB (corner 191 Hz) lifts a 50 Hz tone by what
// the analog shelf gives there.
TEST_F(Equalisers, ParameterChangesReachTheLiveKernel)
{
    Component* shelf = inserted(EQ_Shelf::kTableID);
    shelf->getAudio()->findParameterByName("Lo Gain")->setValue(1.0f);
    std::vector<float> in(8820);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.01f * std::sin(2.0f * 3.14159265f * 50.0f * static_cast<float>(i) / 44100.0f);
    const std::vector<float> out = play(in).left;
    float peakIn = 0.0f, peakOut = 0.0f;
    // Past the rack's 100 ms fade-in and the shelf's settling:
    for (size_t i = in.size() / 2; i < in.size(); ++i) {
        peakIn = std::max(peakIn, std::fabs(in[i]));
        peakOut = std::max(peakOut, std::fabs(out[i]));
    }
    const double corner = 40.0 * std::pow(50.0, 0.4), root = std::sqrt(10.0);
    const double expected = std::abs(std::complex<double>(corner * root, 50.0) / std::complex<double>(corner / root, 50.0));
    EXPECT_NEAR(20.0 * std::log10(peakOut / peakIn), 20.0 * std::log10(expected), 0.1);
}

// Outside the rack the curve accessors read and clear the internal copy's
// flags; plugged in they use the live data. The volume marks nothing.
TEST_F(Equalisers, CurveAccessorsFollowWhereTheDataLives)
{
    Component* component = created(EQ_Graphic::kTableID);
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

    insertIntoRack(m_db, component);
    play(std::vector<float>(256, 0.0f));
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

// A new sample rate of the engine designs the bands again for the same
// frequencies in Hz.
TEST_F(Equalisers, RateChangeKeepsTheBandsInHertz)
{
    Component* eq = inserted(EQ_Param::kTableID);
    const auto bandX = [&] {
        play(std::vector<float>(512, 0.0f));
        return static_cast<EQ_ParamAudioData*>(eq->getAudioDataPointer())->getKernel().ramp().target(0);
    };
    const double hertz = QZ::DSP::EQ_Param::bandFrequency(0.4f);
    EXPECT_NEAR(bandX(), M_PI * hertz / 44100.0, 1e-7);
    ASSERT_TRUE(m_db.setSampleRate(96000.0f));
    EXPECT_NEAR(bandX(), M_PI * hertz / 96000.0, 1e-7);
}

TEST_F(Equalisers, PresetSaveLoadSaveIsIdentical)
{
    for (const tEQ& eq : equalisers()) {
        Component* first = inserted(eq.tableID);
        float x = 0.1f;
        for (const auto& entry : first->getAudio()->getParameterCollection()) {
            if (entry.second->isFloat())
                entry.second->setValue(x += 0.07f);
        }
        const std::vector<uint8_t> saved = saveToBytes([&](QZ::GP::Stream& s) { first->saveLocalPreset(s); });
        Component* second = inserted(eq.tableID);
        loadFromBytes(saved, [&](QZ::GP::Stream& s) { second->loadLocalPreset(s); });
        EXPECT_EQ(saveToBytes([&](QZ::GP::Stream& s) { second->saveLocalPreset(s); }), saved) << eq.label;
        for (const auto& entry : first->getAudio()->getParameterCollection()) {
            EXPECT_EQ(entry.second->getNormedValue(),
                      second->getAudio()->findParameterByName(entry.first.c_str())->getNormedValue())
                << eq.label << ": " << entry.first;
        }
    }
}

}  // namespace Equalisers_test
