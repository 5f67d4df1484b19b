// The preset manager seen from outside the plug-in: the bundle ships the
// factory bank, a MIDI program change picks one of its sounds (loaded on
// the plug-in's own thread; the host learns through the plug-in's
// program-state extension when it is carried out and whether it loaded a
// preset), and a saved state brings that sound back in a new instance.
#include "ProgramHostKit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace PresetManager_test {

using namespace program_host;

TEST(PresetManagerRender, ProgramsRenderDifferentSoundsAndTheStateKeepsTheSecond)
{
    const fs::path folder = korvane_test::freshFolder("program-render");
    std::vector<float> take(2 * 24000);
    for (size_t i = 0; i < take.size() / 2; ++i)
        take[2 * i] = take[2 * i + 1] = 0.3f * float(std::sin(2.0 * M_PI * 196.0 * double(i) / kRate));
    ASSERT_TRUE(lv2_test::writeWav(folder / "in.wav", take, 2, int(kRate)));
    const std::string in = "'" + (folder / "in.wav").string() + "' ";
    const auto zero = render("--program 0 " + in + "'" + (folder / "p0.wav").string() + "'", folder);
    ASSERT_EQ(zero.first, 0) << zero.second;
    const auto one = render("--program 1 --save-state '" + (folder / "s1.ttl").string() + "' " + in + "'" +
                                (folder / "p1.wav").string() + "'",
                            folder);
    ASSERT_EQ(one.first, 0) << one.second;
    const auto again = render("--state '" + (folder / "s1.ttl").string() + "' " + in + "'" +
                                  (folder / "s1.wav").string() + "'",
                              folder);
    ASSERT_EQ(again.first, 0) << again.second;
    const std::vector<float> p0 = renderedLeft(folder / "p0.wav");
    const std::vector<float> p1 = renderedLeft(folder / "p1.wav");
    const std::vector<float> s1 = renderedLeft(folder / "s1.wav");
    EXPECT_GT(rms(p0), 1e-4);
    EXPECT_GT(rms(p1), 1e-4);
    EXPECT_NE(p0, p1);
    // The restored state is program 1's sound: far closer to it than
    // program 0 is. Not sample for sample: --program's rack has run its
    // pre-roll before the input, --state's starts with it, and the
    // amplifiers' free-running mains ripple is at another phase.
    ASSERT_EQ(s1.size(), p1.size());
    ASSERT_EQ(p0.size(), p1.size());
    auto distance = [](const std::vector<float>& a, const std::vector<float>& b) {
        double sum = 0.0;
        for (size_t i = a.size() / 2; i < a.size(); ++i)
            sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
        return std::sqrt(sum / double(a.size() / 2));
    };
    EXPECT_LT(distance(s1, p1), 0.1 * distance(p0, p1));
}

// Without --program or --state a render plays what a fresh instance shows:
// no preset, the empty rack, which passes the input sample for sample.
TEST(PresetManagerRender, WithoutAProgramTheFreshInstancePlaysTheEmptyRack)
{
    const fs::path folder = korvane_test::freshFolder("program-none");
    std::vector<float> take(2 * 9600);
    for (size_t i = 0; i < take.size(); ++i)
        take[i] = 0.3f * float(std::sin(0.013 * double(i)));
    ASSERT_TRUE(lv2_test::writeWav(folder / "in.wav", take, 2, int(kRate)));
    const auto plain = render("'" + (folder / "in.wav").string() + "' '" + (folder / "out.wav").string() + "'", folder);
    ASSERT_EQ(plain.first, 0) << plain.second;
    const std::vector<float> in = renderedLeft(folder / "in.wav");
    const std::vector<float> out = renderedLeft(folder / "out.wav");
    ASSERT_EQ(out.size(), in.size());
    // Once the instance's switch-on fade has passed.
    for (size_t i = in.size() / 2; i < in.size(); ++i)
        ASSERT_NEAR(out[i], in[i], 1e-4) << "frame " << i;
}

TEST(PresetManagerBundle, ShipsTheFactoryBank)
{
    const fs::path bank = fs::path(KORVANE_LV2_PATH) / "korvane.lv2" / "Presets" / "Factory.bnk";
    std::ifstream in(bank, std::ios::binary);
    ASSERT_TRUE(in) << bank;
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    for (const char* text : {"Quazar Preset Bank", "Clean", "Crunch", "Lead", "Ambient"})
        EXPECT_NE(bytes.find(text), std::string::npos) << text;
}

TEST(PresetManagerBundle, ProgramChangesPickFactorySoundsAndTheStateKeepsThem)
{
    auto first = started();
    ASSERT_EQ(programChange(*first, 0), Program::eLoaded);
    const std::vector<float> clean = renderTone(*first);
    auto second = started();
    ASSERT_EQ(programChange(*second, 1), Program::eLoaded);
    const std::string crunchState = stateOf(*second);
    const std::vector<float> crunch = renderTone(*second);
    EXPECT_GT(rms(clean), 1e-4);
    EXPECT_GT(rms(crunch), 1e-4);
    EXPECT_NE(clean, crunch);

    // A new instance restores the state and runs as long as the loaded rack
    // did: program 1's sound sample for sample (the state is the same sound;
    // the tolerance is far below the 1e-2 a rack run one block longer or
    // shorter differs by).
    auto restored = started();
    std::string error;
    ASSERT_TRUE(restored->restoreState(crunchState, error)) << error;
    EXPECT_EQ(stateOf(*restored), crunchState);
    runSilence(*restored, kSettle);
    const std::vector<float> again = renderTone(*restored);
    ASSERT_EQ(again.size(), crunch.size());
    for (size_t i = 0; i < again.size(); ++i)
        ASSERT_NEAR(again[i], crunch[i], 1e-4) << "frame " << i;
}

TEST(PresetManagerBundle, TheHostLearnsWhetherAProgramChangeLoadedAPreset)
{
    // The factory bank holds four presets; the slots behind them are empty.
    const struct {
        int program;
        Program outcome;
    } cases[] = {
        {0, Program::eLoaded}, {3, Program::eLoaded}, {4, Program::eLoadedNothing}, {127, Program::eLoadedNothing},
    };
    auto host = started();
    uint32_t done = 1, loaded = 1;
    ASSERT_TRUE(host->getProgramChanges(done, loaded));
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(loaded, 0u);
    for (const auto& c : cases)
        EXPECT_EQ(programChange(*host, c.program), c.outcome) << c.program;
    // Two instances count their own program changes.
    auto other = started();
    ASSERT_TRUE(other->getProgramChanges(done, loaded));
    EXPECT_EQ(done, 0u);
}

TEST(PresetManagerRender, AProgramOnAnEmptySlotIsAnErrorAndWritesNothing)
{
    const fs::path folder = korvane_test::freshFolder("program-empty");
    std::vector<float> take(2 * 4800, 0.1f);
    ASSERT_TRUE(lv2_test::writeWav(folder / "in.wav", take, 2, int(kRate)));
    const fs::path out = folder / "out.wav";
    const auto empty = render("--program 9 '" + (folder / "in.wav").string() + "' '" + out.string() + "'", folder);
    EXPECT_NE(empty.first, 0);
    EXPECT_NE(empty.second.find("program 9 is empty; programs count from 0, as MIDI does"), std::string::npos)
        << empty.second;
    EXPECT_FALSE(fs::exists(out));
}

TEST(PresetManagerRender, ADamagedBankIsSkippedWithAMessageAndTheOthersKeepTheirNumbers)
{
    const fs::path folder = korvane_test::freshFolder("program-damaged-bank");
    const fs::path banks = folder / "banks";
    fs::create_directories(banks);
    ASSERT_EQ(banks.string().find(':'), std::string::npos);
    const fs::path factory = fs::path(KORVANE_LV2_PATH) / "korvane.lv2" / "Presets" / "Factory.bnk";
    for (const char* name : {"A.bnk", "B.bnk", "C.bnk"})
        fs::copy_file(factory, banks / name);
    const fs::path config = folder / "config";
    fs::create_directories(config / "com.quazar.Korvane2");
    std::ofstream(config / "com.quazar.Korvane2" / "preferences.txt")
        << "s\tKorvane2PresetManagerDirectory\t" << folderPreference(banks) << "\n";
    std::vector<float> take(2 * 4800, 0.1f);
    ASSERT_TRUE(lv2_test::writeWav(folder / "in.wav", take, 2, int(kRate)));
    auto renderBank = [&](int bank, const std::string& out) {
        return render("--bank " + std::to_string(bank) + " --program 0 '" + (folder / "in.wav").string() + "' '" +
                          (folder / out).string() + "'",
                      folder, config);
    };

    // The first session numbers the banks by path (A 0, B 1, C 2) and keeps
    // that order in the folder's order file.
    const auto first = renderBank(2, "first.wav");
    ASSERT_EQ(first.first, 0) << first.second;
    ASSERT_TRUE(fs::exists(banks / "BankSelectOrder.pm"));

    // Then B is damaged: it is skipped with a message, its number stays
    // empty, and C is still bank 2.
    std::ofstream(banks / "B.bnk", std::ios::binary | std::ios::trunc) << "not a bank";
    const auto kept = renderBank(2, "kept.wav");
    EXPECT_EQ(kept.first, 0) << kept.second;
    EXPECT_NE(kept.second.find("B.bnk\" cannot be read; it is skipped"), std::string::npos) << kept.second;
    EXPECT_TRUE(fs::exists(folder / "kept.wav"));
    const auto skipped = renderBank(1, "skipped.wav");
    EXPECT_NE(skipped.first, 0);
    EXPECT_NE(skipped.second.find("there is no bank 1"), std::string::npos) << skipped.second;
    EXPECT_FALSE(fs::exists(folder / "skipped.wav"));
}

}  // namespace PresetManager_test
