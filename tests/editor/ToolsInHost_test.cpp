// The fixed tools in a host under Xvfb: korvane-uihost opens states that
// korvane-tool-state makes and plays WAV files of our own through the
// plug-in. The tuner's cents meter reads a played 440 Hz tone in tune and a
// 445 Hz tone sharp; the metronome clicks into a silent input, its lamp
// blinks, and its metre menu, clicked open, sets the metre that the saved
// state keeps; a loop recorded with the Loop Machine's button goes on
// playing after the input falls silent; the head deck records a take with
// its buttons and plays it back; either deck's STOP stops, pauses and
// rewinds at every press. The screenshots are kept in
// <build>/screenshots/tools-in-host-*.png.
#include "editor/MonoWav.h"
#include "editor/PngFile.h"
#include "editor/ToolStateTtl.h"
#include "editor/UiHostRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace ToolsInHost_test {

namespace fs = std::filesystem;
using editor_test::at;
using editor_test::buildFolder;
using editor_test::HostLog;
using editor_test::Png;

namespace {

// Places in the editor's window (1200 x 640) for the states below.
// The tuner's big panel under the head deck: its cents meter (the strobe
// control, 300 wide) and the sharp and flat lamps.
constexpr int kMeterLeft = 352, kMeterTop = 418, kMeterWidth = 300, kMeterBottom = 468;
constexpr int kSharpLampX = 585, kSharpLampY = 412, kFlatLampX = 419, kFlatLampY = 412;
// The metronome's panel at the top of the rack: the metre menu's button, the
// entry "3/4" of its open menu (the menu opens with the current "4/4" over
// the button), the metre's label, the lamp and the beat row.
constexpr int kMetreButtonX = 676, kMetreButtonY = 264;
constexpr int kThreeFourX = 690, kThreeFourY = 236;
constexpr int kMetreLeft = 488, kMetreTop = 258, kMetreRight = 662, kMetreBottom = 272;
constexpr int kMenuLeft = 668, kMenuTop = 200, kMenuRight = 720, kMenuBottom = 600;
constexpr int kLampLeft = 434, kLampTop = 240, kLampRight = 478, kLampBottom = 250;
// The Loop Machine's panel at the top of the rack: Rec/Play/Dub.
constexpr int kRecPlayDubX = 265, kRecPlayDubY = 240;
// The head deck's panel at the top of the rack: STOP, PLAY and REC, the
// not-armed lamp beside them and the current time.
constexpr int kDeckStopX = 528, kDeckPlayX = 575, kDeckRecX = 623, kDeckNotArmedX = 657, kDeckButtonsY = 240;
constexpr int kDeckTimeLeft = 244, kDeckTimeTop = 256, kDeckTimeRight = 358, kDeckTimeBottom = 274;
constexpr int kDeckTimeHeight = kDeckTimeBottom - kDeckTimeTop;
// The tail deck's panel under the tuner: its buttons' row and its time.
constexpr int kTailDeckButtonsY = 574, kTailDeckTimeTop = 590;
// The head deck's OPEN button; the file chooser (520 x 400) stands centred
// over the editor, in its own face colour.
constexpr int kDeckOpenX = 528, kDeckOpenY = 293;
constexpr int kChooserLeft = 340, kChooserTop = 120;
// The chooser wears the editor's skin: its ground is the menus' ground.
constexpr uint32_t kChooserFace = 0x24272Cu;

// The colours the cents meter draws: the bar in tune and off tune.
constexpr uint32_t kInTuneBar = 0x3F9BFFu, kOffTuneBar = 0xE6150Cu;

fs::path toolState(const std::string& kind)
{
    return editor_test::toolStateTtl(buildFolder() / "tools" / "tool-states" / "korvane-tool-state", kind);
}

fs::path shot(const std::string& name) { return editor_test::freshScreenshot("tools-in-host-" + name); }

// The screenshot, or a blank picture of the window's size when it is
// missing (the failure is reported).
Png readPng(const fs::path& path)
{
    Png png;
    if (!editor_test::readPng(path, png)) {
        ADD_FAILURE() << "no screenshot " << path;
        png.width = 1200;
        png.height = 640;
        png.pixels.assign(size_t(png.width) * size_t(png.height), 0u);
    }
    return png;
}

// An input of our own in the test process's temporary folder: seconds of
// sample(time in seconds) at 48 kHz.
template <class Sample>
fs::path input(const std::string& name, double seconds, Sample sample)
{
    const fs::path path = fs::temp_directory_path() / ("tools-in-host-" + name + ".wav");
    editor_test::writeMonoWav(path, uint32_t(seconds * editor_test::kWavRate),
                              [&](uint32_t i) { return sample(double(i) / editor_test::kWavRate); });
    return path;
}

std::string options(const fs::path& state, const fs::path& wav, const std::string& more = "")
{
    return "--state '" + state.string() + "' --input '" + wav.string() + "' " + more;
}

std::string pointer(const char* action, int x, int y) { return std::string(action) + ":" + std::to_string(x) + "," + std::to_string(y); }

// The columns of the cents meter whose middle row holds the colour.
std::vector<int> meterColumns(const Png& png, uint32_t colour)
{
    std::vector<int> columns;
    const int y = (kMeterTop + kMeterBottom) / 2;
    for (int x = kMeterLeft; x < kMeterLeft + kMeterWidth; ++x)
        if (png.at(x, y) == colour)
            columns.push_back(x - kMeterLeft);
    return columns;
}

bool isReddish(uint32_t rgb) { return int(rgb >> 16 & 0xFF) > int(rgb >> 8 & 0xFF) + 60; }
// A red lamp lit (a dark lamp or none shows no bright red).
bool isLit(uint32_t rgb) { return int(rgb >> 16 & 0xFF) >= 200 && isReddish(rgb); }

} // namespace

// A 440 Hz tone puts the 13-pixel bar in the in-tune colour on the meter's
// middle with no lamp lit; 445 Hz (about +20 cents) moves it to 0.2 of the
// meter's width right of the middle in the off-tune colour and lights the
// sharp lamp, not the flat one.
TEST(ToolsInHost, TheTunerReadsAPlayedToneInTuneAndSharp)
{
    const fs::path state = toolState("tuner");
    ASSERT_FALSE(state.empty());
    const struct {
        double hz;
        const char* name;
    } tones[] = {{440.0, "tuner-440"}, {445.0, "tuner-445"}};
    for (const auto& tone : tones) {
        SCOPED_TRACE(tone.name);
        const fs::path picture = shot(tone.name);
        const fs::path wav = input(tone.name, 4.0, [&](double t) { return 0.3 * std::sin(2.0 * M_PI * tone.hz * t); });
        const HostLog log = editor_test::runUiHost({at(2.2, "shot:" + picture.string())}, 3.0, options(state, wav));
        ASSERT_EQ(log.status, 0);
        const Png png = readPng(picture);
        ASSERT_EQ(png.width, 1200);
        const std::vector<int> inTune = meterColumns(png, kInTuneBar);
        const std::vector<int> offTune = meterColumns(png, kOffTuneBar);
        if (tone.hz == 440.0) {
            // The bar from x - 6 to x + 6 around the middle, the grid's
            // centre line over its middle column.
            EXPECT_EQ(inTune.size(), 12u);
            EXPECT_TRUE(offTune.empty());
            EXPECT_FALSE(isLit(png.at(kSharpLampX, kSharpLampY)));
            EXPECT_FALSE(isLit(png.at(kFlatLampX, kFlatLampY)));
        } else {
            EXPECT_TRUE(inTune.empty());
            ASSERT_FALSE(offTune.empty());
            // 19 or 20 cents: the bar's middle 57 or 60 pixels right of the meter's.
            const int middle = (offTune.front() + offTune.back()) / 2;
            EXPECT_GE(middle, kMeterWidth / 2 + 54);
            EXPECT_LE(middle, kMeterWidth / 2 + 63);
            EXPECT_TRUE(isLit(png.at(kSharpLampX, kSharpLampY)));
            EXPECT_FALSE(isLit(png.at(kFlatLampX, kFlatLampY)));
        }
    }
}

// On a silent input the running metronome's clicks are heard and its lamp
// blinks. Its metre menu opens under the pointer; choosing "3/4" closes it
// and the label names the new metre, which the saved state keeps: the same
// label shows when the host opens that state again.
TEST(ToolsInHost, TheMetronomeClicksBlinksAndTakesItsMetreFromItsMenu)
{
    const fs::path state = toolState("metronome-alone");
    ASSERT_FALSE(state.empty());
    const fs::path silence = input("silence", 2.0, [](double) { return 0.0; });
    const fs::path saved = fs::temp_directory_path() / "tools-in-host-metronome-saved.ttl";
    fs::remove(saved);
    const fs::path before = shot("metronome-before"), open = shot("metronome-menu"), chosen = shot("metronome-3-4");
    std::vector<std::string> script = {at(0.8, "shot:" + before.string()), at(1.0, pointer("click", kMetreButtonX, kMetreButtonY)),
                                       at(1.5, "shot:" + open.string()), at(1.8, pointer("click", kThreeFourX, kThreeFourY)),
                                       at(2.3, "shot:" + chosen.string())};
    std::vector<fs::path> lamps;
    for (int i = 0; i < 6; ++i) {
        lamps.push_back(shot("metronome-lamp-" + std::to_string(i)));
        script.push_back(at(2.4 + 0.1 * i, "shot:" + lamps.back().string()));
    }
    const HostLog log = editor_test::runUiHost(script, 3.6, options(state, silence, "--save-state '" + saved.string() + "'"));
    ASSERT_EQ(log.status, 0);

    // Clicks: loud blocks and silent ones.
    double loudest = -300.0, quietest = 0.0;
    for (const auto* line : log.all("level"))
        if (line->time > 0.5) {
            loudest = std::max(loudest, line->value);
            quietest = std::min(quietest, line->value);
        }
    EXPECT_GT(loudest, -40.0);
    EXPECT_LT(quietest, -60.0);

    const Png first = readPng(before), menu = readPng(open), after = readPng(chosen);
    EXPECT_NE(first.area(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom), menu.area(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom))
        << "the menu opened";
    EXPECT_EQ(first.area(kMenuLeft + 12, kMenuBottom - 40, kMenuRight, kMenuBottom),
              after.area(kMenuLeft + 12, kMenuBottom - 40, kMenuRight, kMenuBottom))
        << "the choice closed the menu";
    EXPECT_NE(first.area(kMetreLeft, kMetreTop, kMetreRight, kMetreBottom),
              after.area(kMetreLeft, kMetreTop, kMetreRight, kMetreBottom))
        << "the label names another metre";
    std::set<std::vector<uint32_t>> lampFrames;
    for (const fs::path& lamp : lamps)
        lampFrames.insert(readPng(lamp).area(kLampLeft, kLampTop, kLampRight, kLampBottom));
    EXPECT_GE(lampFrames.size(), 2u) << "the lamp blinks";

    ASSERT_TRUE(fs::exists(saved));
    const fs::path reopened = shot("metronome-reopened");
    const HostLog again = editor_test::runUiHost({at(1.0, "shot:" + reopened.string())}, 1.6, options(saved, silence));
    ASSERT_EQ(again.status, 0);
    EXPECT_EQ(readPng(reopened).area(kMetreLeft, kMetreTop, kMetreRight, kMetreBottom),
              after.area(kMetreLeft, kMetreTop, kMetreRight, kMetreBottom))
        << "the saved state keeps 3/4";
}

// The input: a 330 Hz tone for 5 s, then silence (the input starts a little
// before the editor opens, so the presses fall inside the tone). Rec/Play/
// Dub pressed at 0.8 s records, pressed at 1.6 s plays: the button writes its
// port on and off at each press, shows the record and then the play picture,
// and the output stays at the tone's level after the input has fallen
// silent.
TEST(ToolsInHost, ALoopRecordedWithTheLoopMachinesButtonRepeats)
{
    const fs::path state = toolState("loop-machine");
    ASSERT_FALSE(state.empty());
    const fs::path burst = input("burst", 12.0, [](double t) { return t < 5.0 ? 0.3 * std::sin(2.0 * M_PI * 330.0 * t) : 0.0; });
    const fs::path recording = shot("loop-recording"), playing = shot("loop-playing");
    const HostLog log = editor_test::runUiHost({at(0.8, pointer("click", kRecPlayDubX, kRecPlayDubY)),
                                                at(1.2, "shot:" + recording.string()),
                                                at(1.6, pointer("click", kRecPlayDubX, kRecPlayDubY)),
                                                at(5.6, "shot:" + playing.string())},
                                               6.4, options(state, burst));
    ASSERT_EQ(log.status, 0);
    const std::vector<const editor_test::HostLine*> writes = log.all("write");
    ASSERT_EQ(writes.size(), 4u);
    for (size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i]->port, writes[0]->port);
        EXPECT_EQ(writes[i]->value, i % 2 == 0 ? 1.0 : 0.0) << "on while pressed, off at the release";
    }
    // The tone alone reads about -13.5 dB, also while it is recorded; the
    // loop repeats it after the input has fallen silent.
    EXPECT_NEAR(log.level(0.2, 0.7), -13.5, 1.5);
    EXPECT_NEAR(log.level(0.9, 1.5), -13.5, 1.5) << "the recording took the tone";
    EXPECT_GT(log.level(5.2, 6.2), -20.0);
    const uint32_t recordPicture = readPng(recording).at(kRecPlayDubX, kRecPlayDubY);
    const uint32_t playPicture = readPng(playing).at(kRecPlayDubX, kRecPlayDubY);
    EXPECT_TRUE(isReddish(recordPicture)) << std::hex << recordPicture;
    EXPECT_GT(int(playPicture >> 8 & 0xFF), int(playPicture >> 16 & 0xFF) + 40) << std::hex << playPicture;
}

// The input: a 330 Hz tone for 4 s, then silence. The head deck's REC
// pressed at 1.0 s arms a new take, PLAY at 1.5 s records the tone into it
// and STOP at 3.0 s ends it (the deck opens the take for playing); once the
// input has fallen silent, PLAY at 5.0 s plays the take: the output carries
// the recorded tone again, looped over the take. Both PLAY presses write
// the port on (a press that found the switch still on would write it off);
// the deck's not-armed lamp is dark while it records and lit after STOP,
// and its time runs while the take plays.
TEST(ToolsInHost, TheHeadDeckRecordsWithItsButtonsAndPlaysTheTakeBack)
{
    const fs::path tone = input("deck-tone", 12.0, [](double t) { return t < 4.0 ? 0.3 * std::sin(2.0 * M_PI * 330.0 * t) : 0.0; });
    const fs::path recording = shot("deck-recording"), stopped = shot("deck-stopped"), playing = shot("deck-playing");
    const HostLog log = editor_test::runUiHost({at(1.0, pointer("click", kDeckRecX, kDeckButtonsY)),
                                                at(1.5, pointer("click", kDeckPlayX, kDeckButtonsY)),
                                                at(2.6, "shot:" + recording.string()),
                                                at(3.0, pointer("click", kDeckStopX, kDeckButtonsY)),
                                                at(4.4, "shot:" + stopped.string()),
                                                at(5.0, pointer("click", kDeckPlayX, kDeckButtonsY)),
                                                at(6.8, "shot:" + playing.string())},
                                               7.6, "--input '" + tone.string() + "'");
    ASSERT_EQ(log.status, 0);
    // The first write after each PLAY press is the play port's.
    auto firstWriteAfter = [&](double time) -> const editor_test::HostLine* {
        for (const auto* line : log.all("write"))
            if (line->time >= time)
                return line;
        return nullptr;
    };
    const editor_test::HostLine* recordPlay = firstWriteAfter(1.4);
    const editor_test::HostLine* playBack = firstWriteAfter(4.9);
    ASSERT_NE(recordPlay, nullptr);
    ASSERT_NE(playBack, nullptr);
    EXPECT_EQ(playBack->port, recordPlay->port);
    EXPECT_EQ(recordPlay->value, 1.0);
    EXPECT_EQ(playBack->value, 1.0) << "the second press found PLAY off";
    EXPECT_TRUE(log.workBegan(3.0, 3.5)) << "the host saw the stopped recording's take being opened";

    EXPECT_NEAR(log.level(0.2, 0.9), -13.5, 1.5);
    EXPECT_NEAR(log.level(1.7, 2.9), -13.5, 1.5) << "the tone passes while it is recorded";
    EXPECT_LT(log.level(4.3, 4.9), -60.0) << "silence with the deck stopped";
    // The take at the deck's volume: steady, from the start to the end of
    // the run (the take is about 1.5 s long and loops).
    const double played = log.level(5.4, 7.4);
    EXPECT_GT(played, -25.0);
    EXPECT_LT(played, -13.0);
    for (const auto* line : log.all("level")) {
        if (line->time >= 5.4 && line->time < 7.4) {
            EXPECT_NEAR(line->value, played, 3.0) << "at " << line->time;
        }
    }

    const Png during = readPng(recording), after = readPng(stopped), back = readPng(playing);
    EXPECT_FALSE(isLit(during.at(kDeckNotArmedX, kDeckButtonsY))) << std::hex << during.at(kDeckNotArmedX, kDeckButtonsY);
    EXPECT_TRUE(isLit(after.at(kDeckNotArmedX, kDeckButtonsY))) << std::hex << after.at(kDeckNotArmedX, kDeckButtonsY);
    EXPECT_NE(after.area(kDeckTimeLeft, kDeckTimeTop, kDeckTimeRight, kDeckTimeBottom),
              back.area(kDeckTimeLeft, kDeckTimeTop, kDeckTimeRight, kDeckTimeBottom))
        << "the time runs while the take plays";
}

// The input: a loud 330 Hz tone until 2.3 s, a tone 20 dB quieter until
// 3.3 s, then silence. The head deck records from PLAY at 1.5 s to STOP at
// 3.3 s (a take loud for its first 0.8 s, less when the new take's file
// held the script, quiet for a second after) and plays it from PLAY at
// 4.0 s. The host then writes the deck's STOP (its symbol "slot240") off
// and on: at 5.2 s it pauses the take in its quiet part, at 5.5 s it
// rewinds the paused take, which starts the read-ahead of its start on the
// deck's worker; the host holds its script while that is read (the
// plug-in's work answer), so PLAY ("slot236") written at 5.85 s meets the
// take's loud start ready.
TEST(ToolsInHost, TheHeadDecksStopRewindsAPausedTakeForItsNextPlay)
{
    // Long enough that the input does not start again while the host holds.
    const fs::path tone = input("deck-rewind", 30.0, [](double t) {
        return (t < 2.3 ? 0.3 : t < 3.3 ? 0.03 : 0.0) * std::sin(2.0 * M_PI * 330.0 * t);
    });
    const HostLog log = editor_test::runUiHost({at(1.0, pointer("click", kDeckRecX, kDeckButtonsY)),
                                                at(1.5, pointer("click", kDeckPlayX, kDeckButtonsY)),
                                                at(3.3, pointer("click", kDeckStopX, kDeckButtonsY)),
                                                at(4.0, pointer("click", kDeckPlayX, kDeckButtonsY)),
                                                at(5.1, "set:slot240=0"), at(5.2, "set:slot240=1"),
                                                at(5.4, "set:slot240=0"), at(5.5, "set:slot240=1"),
                                                at(5.8, "set:slot236=0"), at(5.85, "set:slot236=1")},
                                               6.5, "--input '" + tone.string() + "'");
    ASSERT_EQ(log.status, 0);
    const double loud = log.level(4.1, 4.4), quiet = log.level(4.95, 5.15);
    EXPECT_GT(loud, quiet + 12.0) << "the take plays its loud start, then its quiet part";
    EXPECT_LT(log.level(5.3, 5.8), -60.0) << "silence while paused";
    EXPECT_NEAR(log.level(5.95, 6.3), loud, 1.5) << "the rewound take plays its loud start";
}

// A user's press of a deck's STOP does what the button says, every time,
// on either deck: it stops a recording, pauses a playing take and rewinds a
// paused one, also after the host paused the take with its own write of
// STOP and left that control on. The input: a loud 330 Hz tone until
// 2.3 s, a tone 20 dB quieter until 3.3 s, then silence; the deck records
// from PLAY at 1.5 s to STOP at 3.3 s (a take loud for 0.8 s, then quiet
// for a second). Every press of STOP is one gesture of the host's control
// (grab, the writes, release) that writes it on and, at the release, off
// (off first when the host left it on); every press of PLAY writes it on.
TEST(ToolsInHost, ADecksStopStopsARecordingPausesAPlayingTakeAndRewindsAPausedOne)
{
    const fs::path tone = input("deck-stop", 30.0, [](double t) {
        return (t < 2.3 ? 0.3 : t < 3.3 ? 0.03 : 0.0) * std::sin(2.0 * M_PI * 330.0 * t);
    });
    const struct {
        const char* name;
        int buttonsY;  // of STOP, PLAY and REC
        int timeTop;   // of the current time
        const char* stopSymbol;
    } decks[] = {{"head", kDeckButtonsY, kDeckTimeTop, "slot240"}, {"tail", kTailDeckButtonsY, kTailDeckTimeTop, "slot538"}};
    for (const auto& deck : decks) {
        SCOPED_TRACE(deck.name);
        const std::string name = std::string("deck-stop-") + deck.name;
        const fs::path opened = shot(name + "-opened"), paused = shot(name + "-paused"), rewound = shot(name + "-rewound");
        const auto click = [&](double time, int x) { return at(time, pointer("click", x, deck.buttonsY)); };
        const std::string stop = std::string("set:") + deck.stopSymbol;
        const HostLog log = editor_test::runUiHost(
            {click(1.0, kDeckRecX), click(1.5, kDeckPlayX), click(3.3, kDeckStopX), at(3.8, "shot:" + opened.string()),
             click(4.0, kDeckPlayX), click(5.1, kDeckStopX), at(5.3, "shot:" + paused.string()), click(5.5, kDeckStopX),
             at(5.7, "shot:" + rewound.string()), click(5.9, kDeckPlayX), at(7.0, stop + "=0"), at(7.05, stop + "=1"),
             click(7.4, kDeckStopX), click(7.8, kDeckPlayX)},
            8.7, "--input '" + tone.string() + "'");
        ASSERT_EQ(log.status, 0);

        // The writes of STOP's and PLAY's controls, each press's own.
        const auto writesAfter = [&](double time) {
            std::vector<const editor_test::HostLine*> writes;
            for (const auto* line : log.all("write"))
                if (line->time >= time - 0.1 && line->time < time + 0.3)
                    writes.push_back(line);
            return writes;
        };
        const std::vector<const editor_test::HostLine*> recordingStop = writesAfter(3.3);
        ASSERT_FALSE(recordingStop.empty());
        const unsigned stopPort = recordingStop.front()->port;
        const struct {
            double time;
            std::vector<double> values;
        } stops[] = {{3.3, {1.0, 0.0}}, {5.1, {1.0, 0.0}}, {5.5, {1.0, 0.0}}, {7.4, {0.0, 1.0, 0.0}}};
        for (const auto& press : stops) {
            std::vector<double> values;
            for (const auto* line : writesAfter(press.time)) {
                EXPECT_EQ(line->port, stopPort) << "at " << press.time;
                values.push_back(line->value);
            }
            EXPECT_EQ(values, press.values) << "STOP at " << press.time;
        }
        const unsigned playPort = writesAfter(1.5).front()->port;
        for (double time : {1.5, 4.0, 5.9, 7.8}) {
            const std::vector<const editor_test::HostLine*> writes = writesAfter(time);
            ASSERT_EQ(writes.size(), 1u) << "PLAY at " << time;
            EXPECT_EQ(writes[0]->port, playPort);
            EXPECT_EQ(writes[0]->value, 1.0) << "PLAY at " << time << " found the switch on";
        }
        // Every write of the two controls lies inside a grab of its own.
        std::set<unsigned> grabbed;
        for (const editor_test::HostLine& line : log.lines) {
            if (line.kind == "touch" && (line.port == stopPort || line.port == playPort)) {
                EXPECT_EQ(grabbed.count(line.port), line.value == 1.0 ? 0u : 1u) << "one grab, one release at " << line.time;
                if (line.value == 1.0)
                    grabbed.insert(line.port);
                else
                    grabbed.erase(line.port);
            } else if (line.kind == "write" && (line.port == stopPort || line.port == playPort)) {
                EXPECT_EQ(grabbed.count(line.port), 1u) << "a write outside a grab at " << line.time;
            }
        }
        EXPECT_TRUE(grabbed.empty());

        // What the deck did: the stopped recording's take opened and played
        // from its start; paused, silent; rewound, its loud start again;
        // paused by the host in its quiet part and rewound by STOP, its loud
        // start once more.
        EXPECT_TRUE(log.workBegan(3.3, 3.5)) << "the stopped recording's take opened";
        const double loud = log.level(4.1, 4.7), quiet = log.level(4.95, 5.05);
        EXPECT_GT(loud, -25.0);
        EXPECT_GT(loud, quiet + 12.0) << "the take plays its loud start, then its quiet part";
        EXPECT_LT(log.level(5.25, 5.85), -60.0) << "silence while paused";
        EXPECT_NEAR(log.level(6.0, 6.6), loud, 1.5) << "the rewound take plays its loud start";
        EXPECT_LT(log.level(6.85, 7.0), loud - 12.0) << "the take's quiet part";
        EXPECT_LT(log.level(7.15, 7.75), -60.0) << "silence while the host's write holds it paused";
        EXPECT_NEAR(log.level(7.9, 8.5), loud, 1.5) << "STOP rewound the take the host paused";

        // The deck's time: at the start when the take opened, further on
        // while paused, at the start again once rewound.
        const auto time = [&](const fs::path& picture) {
            return readPng(picture).area(kDeckTimeLeft, deck.timeTop, kDeckTimeRight, deck.timeTop + kDeckTimeHeight);
        };
        const std::vector<uint32_t> atStart = time(opened);
        EXPECT_NE(time(paused), atStart);
        EXPECT_EQ(time(rewound), atStart);
    }
}

// The head deck's OPEN shows the file chooser without a loop of its own:
// the host's scheduled MIDI step runs while it is up and its level lines
// keep coming; Escape (the pointer over the chooser) takes it away.
TEST(ToolsInHost, TheDecksFileChooserLeavesTheHostRunning)
{
    const fs::path up = shot("deck-chooser"), after = shot("deck-chooser-gone");
    const HostLog log = editor_test::runUiHost({at(1.0, pointer("click", kDeckOpenX, kDeckOpenY)),
                                                at(1.6, "screen:" + up.string()), at(1.8, "midi:FE"),
                                                at(2.6, "move:600,320"), at(2.8, "key:Escape"),
                                                at(3.2, "screen:" + after.string())},
                                               3.8);
    ASSERT_EQ(log.status, 0);
    const editor_test::HostLine* midi = log.first("midi");
    ASSERT_NE(midi, nullptr);
    EXPECT_GT(midi->time, 1.5);
    EXPECT_LT(midi->time, 2.7) << "the host's step ran while the chooser was up";
    EXPECT_FALSE(std::isnan(log.level(1.2, 2.6))) << "level lines came while the chooser was up";
    EXPECT_GT(log.all("level").back()->time, 3.6) << "the host's loop ran to its end";

    const Png shown = readPng(up), gone = readPng(after);
    const int x = kChooserLeft + 4, y = kChooserTop + 4;
    EXPECT_EQ(shown.at(x, y), kChooserFace) << "the chooser stands over the editor";
    EXPECT_NE(gone.at(x, y), kChooserFace) << "Escape took the chooser away";
}

}  // namespace ToolsInHost_test
