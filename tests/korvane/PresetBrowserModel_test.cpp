// The preset browser's headless parts: the form's state chunk and the
// remembered answers of its questions.
#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Common/Registry_GP.h"
#include "src/pm/GUI/InfoDialog_PM.h"
#include "src/pm/GUI/PresetManagerFormState_PM.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace PresetBrowserModel_test {

using QZ::PM::GUI::InfoDialog;
using QZ::PM::GUI::PresetManagerFormState;

namespace {

// The chunk's length is the write position after getChunk, not the 64 passed to init, so trailing
// buffer bytes never reach the size check.
std::vector<uint8_t> chunkOf(const PresetManagerFormState& state)
{
    QZ::GP::MemoryStream out;
    out.init(QZ::GP::IStorage::eReadWrite, 0, 64);
    state.getChunk(out);
    return std::vector<uint8_t>(out.getBuffer(), out.getBuffer() + out.getPos());
}

// Taking the bytes by value gives the stream writable data that lives until setChunk returns, and
// leaves the caller's vector untouched for the next round.
void readInto(PresetManagerFormState& state, std::vector<uint8_t> bytes)
{
    QZ::GP::MemoryStream in;
    in.init(QZ::GP::IStorage::eRead, bytes.data(), bytes.size());
    state.setChunk(in);
}

} // namespace

TEST(FormState, ChunkIs25BytesAndReadsBack)
{
    PresetManagerFormState state;
    state.setExpanded(true);
    state.setViewMode(3);
    state.setSplitPosition(240);
    state.setSplitRatio(0.5f);
    const std::vector<uint8_t> bytes = chunkOf(state);
    ASSERT_EQ(bytes.size(), 25u);
    // Numbers are stored low byte first. The single expanded byte at offset 4 shifts what follows,
    // so view mode 3 sits at offset 9 and split position 240 at offset 13.
    const std::vector<uint8_t> head = {1, 0, 0, 0, 1, 5, 0, 0, 0, 3, 0, 0, 0, 240, 0, 0, 0, 1, 0, 0, 0};
    // The last four of the 25 bytes are the ratio as a float; they are checked by reading them
    // back instead of byte by byte.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 21), head);
    PresetManagerFormState read;
    readInto(read, bytes);
    EXPECT_TRUE(read.getExpanded());
    EXPECT_EQ(read.getViewMode(), 3u);
    EXPECT_EQ(read.getSplitPosition(), 240);
    EXPECT_FLOAT_EQ(read.getSplitRatio(), 0.5f);
}

TEST(FormState, RatioClampedAndForeignVersionKeepsModeAndSplit)
{
    PresetManagerFormState state;
    // One value below the range, one above and one inside: 0.01 rises to 0.1, 0.9 drops to 0.75,
    // and 0.3 stays.
    for (const auto& [given, kept] : std::vector<std::pair<float, float>>{{0.01f, 0.1f}, {0.9f, 0.75f}, {0.3f, 0.3f}}) {
        state.setSplitRatio(given);
        EXPECT_FLOAT_EQ(state.getSplitRatio(), kept);
    }
    state.setViewMode(2);
    state.setSplitPosition(77);
    const float ratio = 0.6f;
    // A base version this form does not know: the product's own two
    // fields follow the version word directly.
    std::vector<uint8_t> foreign = {2, 0, 0, 0, 1, 0, 0, 0};
    // Makes room for the four ratio bytes at offset 8, after the two words, which the memcpy then
    // fills.
    foreign.resize(12);
    std::memcpy(foreign.data() + 8, &ratio, 4);
    PresetManagerFormState read;
    // Set before the read, so finding 4 and 10 afterwards shows that setChunk left both fields
    // alone.
    read.setViewMode(4);
    read.setSplitPosition(10);
    readInto(read, foreign);
    EXPECT_EQ(read.getViewMode(), 4u);
    EXPECT_EQ(read.getSplitPosition(), 10);
    EXPECT_FLOAT_EQ(read.getSplitRatio(), 0.6f);
    state.setViewMode(9); // outside 1..5: nothing
    EXPECT_EQ(state.getViewMode(), 2u);
}

TEST(FormState, FuzzedChunksNeverCrash)
{
    PresetManagerFormState state;
    state.setViewMode(5);
    const std::vector<uint8_t> good = chunkOf(state);
    // Tries each shorter prefix, from no bytes up to one byte short of the full chunk.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        PresetManagerFormState read;
        readInto(read, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
        EXPECT_GE(read.getSplitRatio(), 0.1f);
    }
    // The fixed seed gives the same 500 chunks on each run, so a failing round can be repeated.
    std::mt19937 random(110);
    for (int round = 0; round < 500; ++round) {
        std::vector<uint8_t> bytes = good;
        // Flips one bit in a fresh copy, so damage does not add up over the rounds. The right side
        // of ^= is evaluated first, so the first draw picks the bit and the second the byte.
        bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        PresetManagerFormState read;
        readInto(read, bytes);
        // A NaN ratio would fail this comparison and the next, so the pair also catches damage
        // that is not a number.
        EXPECT_GE(read.getSplitRatio(), 0.1f);
        EXPECT_LE(read.getSplitRatio(), 0.75f);
        // The good chunk holds mode 5; flipping its bit 1 gives 7, which must not get through.
        EXPECT_LE(read.getViewMode(), 5u);
    }
}

namespace {

// Shows a question by keeping its callback; the test answers it later, or
// (ask) at once with the scripted button.
class ScriptedPresenter : public InfoDialog::Presenter {
public:
    bool hasContainer() const override { return m_bContainer; }
    bool isDragInProgress() const override { return m_bDrag; }
    bool showWithoutRun(uint32_t, const std::string&, const std::string&, tAnswered answered) override
    {
        ++m_iShown;
        m_pending = std::move(answered);
        return true;
    }
    // The user ends the question up.
    void answer(uint32_t button, bool ticked)
    {
        // The callback is moved out and the member cleared before anything runs, so a question
        // asked from inside finds the slot free. The local copy keeps the first question up while
        // the nested one is asked.
        tAnswered pending = std::move(m_pending);
        m_pending = nullptr;
        if (m_pNested != nullptr)
            m_pNested->ask("Nested", 28, "", "", [this](uint32_t result) { m_iNestedResult = result; });
        if (pending)
            pending(button, ticked);
    }
    // Asks and, when the question shows, answers with the scripted button.
    uint32_t ask(InfoDialog& dialog, const char* key)
    {
        // A value no answer uses: if it comes back, the callback never ran.
        uint32_t result = 0xFFFF;
        dialog.ask(key, 28, "m", "t", [&result](uint32_t r) { result = r; });
        // Nothing is pending when the dialog answered by itself; result was then already set
        // inside dialog.ask.
        if (m_pending)
            answer(m_uButton, m_bTick);
        return result;
    }
    bool m_bContainer = true;
    bool m_bDrag = false;
    bool m_bTick = false;
    uint32_t m_uButton = InfoDialog::kYes;
    int m_iShown = 0;
    // Not owned; the test clears it before asking further questions.
    InfoDialog* m_pNested = nullptr;
    uint32_t m_iNestedResult = 0;
    tAnswered m_pending;
};

class RememberedAnswers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QZ::GP::Registry::init("QZ Korvane", "korvane-info-dialog")); }
    // Stored answers are wiped while the registry is still open, so no test starts with another's
    // remembered answer.
    void TearDown() override
    {
        QZ::GP::Registry::removeAll(QZ::GP::Registry::eSetApplication);
        QZ::GP::Registry::deInit();
    }
    // A key that was never stored reads as 0, which is how the tests check that nothing was
    // remembered.
    unsigned int pref(const char* key)
    {
        unsigned int v = 0;
        QZ::GP::Registry::get(key, 0u, v, QZ::GP::Registry::eGetApplication);
        return v;
    }
};

} // namespace

TEST_F(RememberedAnswers, TickedYesIsStoredAndReturnedUnasked)
{
    ScriptedPresenter presenter;
    InfoDialog dialog(&presenter, "Korvane2");
    presenter.m_bTick = true;
    // 20 is kYes with the remember flag added. The whole value goes under the _VALUE key, and the
    // plain key marks that an answer is stored.
    EXPECT_EQ(presenter.ask(dialog, "ASK_IF_INSERT"), 20u);
    EXPECT_EQ(pref("Korvane2ASK_IF_INSERT"), 16u);
    EXPECT_EQ(pref("Korvane2ASK_IF_INSERT_VALUE"), 20u);
    // Were the question shown again, it would now get a no; the second 20 can only come from the
    // stored answer.
    presenter.m_uButton = InfoDialog::kNo;
    EXPECT_EQ(presenter.ask(dialog, "ASK_IF_INSERT"), 20u);
    EXPECT_EQ(presenter.m_iShown, 1);
}

TEST_F(RememberedAnswers, NestingClosingDragAndNoWindow)
{
    ScriptedPresenter presenter;
    InfoDialog dialog(&presenter, "Korvane2");
    InfoDialog inner(&presenter, "Korvane2");
    presenter.m_pNested = &inner;
    EXPECT_EQ(presenter.ask(dialog, "AskIfPresetOverwrite"), InfoDialog::kYes);
    // 64 is the result when a question cannot show. The outer question still gets its own yes.
    EXPECT_EQ(presenter.m_iNestedResult, 64u);
    presenter.m_pNested = nullptr;

    presenter.m_uButton = 0; // closed with the close box

    // Ticked on purpose: closing gives 2 and stores nothing, even with the box ticked.
    presenter.m_bTick = true;
    EXPECT_EQ(presenter.ask(dialog, "AskForCreateNewBanks"), 2u);
    EXPECT_EQ(pref("Korvane2AskForCreateNewBanks"), 0u);

    // During a drag only the overwrite question answers itself.
    presenter.m_bDrag = true;
    // With no scripted, a yes during the drag cannot have come from the presenter.
    presenter.m_uButton = InfoDialog::kNo;
    // Unticked, so the insert question below returns plain kNo and leaves no stored answer for the
    // later calls with the same key.
    presenter.m_bTick = false;
    const int shown = presenter.m_iShown;
    EXPECT_EQ(presenter.ask(dialog, "AskIfPresetOverwrite"), InfoDialog::kYes);
    EXPECT_EQ(presenter.m_iShown, shown);
    EXPECT_EQ(presenter.ask(dialog, "ASK_IF_INSERT"), InfoDialog::kNo);
    EXPECT_EQ(presenter.m_iShown, shown + 1);

    presenter.m_bContainer = false;
    EXPECT_EQ(presenter.ask(dialog, "ASK_IF_INSERT"), 64u);
    InfoDialog nobody(nullptr, "Korvane2");
    EXPECT_EQ(presenter.ask(nobody, "ASK_IF_INSERT"), 64u);
}

// The question runs no loop: the call returns with the question up and no
// answer; the answer comes when the user gives it, and only then is it
// remembered. While it is up a second question answers 64 at once; one
// whose dialog goes unanswered never answers, and the next can show.
TEST_F(RememberedAnswers, TheAnswerComesAfterTheCallReturned)
{
    ScriptedPresenter presenter;
    InfoDialog dialog(&presenter, "Korvane2");
    // A list rather than a single value, so a callback that ran twice would show.
    std::vector<uint32_t> results;
    dialog.ask("ASK_IF_INSERT", 28, "m", "t", [&results](uint32_t r) { results.push_back(r); });
    EXPECT_TRUE(results.empty()) << "nothing is answered before the user answers";
    EXPECT_TRUE(InfoDialog::isShowingDialog());
    EXPECT_EQ(pref("Korvane2ASK_IF_INSERT_VALUE"), 0u);

    uint32_t second = 0;
    // This dialog is a temporary that ends with the statement; its answer has arrived by then.
    InfoDialog(&presenter, "Korvane2").ask("AskForCreateNewBanks", 28, "m", "t", [&second](uint32_t r) { second = r; });
    EXPECT_EQ(second, 64u) << "one question at a time";
    EXPECT_EQ(presenter.m_iShown, 1);

    presenter.answer(InfoDialog::kNo, true);
    EXPECT_EQ(results, (std::vector<uint32_t>{InfoDialog::kNo | InfoDialog::kRemember}));
    EXPECT_EQ(pref("Korvane2ASK_IF_INSERT"), 16u);
    EXPECT_FALSE(InfoDialog::isShowingDialog());

    // Uses another key, because ASK_IF_INSERT now has a remembered answer and would not show.
    dialog.ask("AskForCreateNewBanks", 28, "m", "t", [&results](uint32_t r) { results.push_back(r); });
    // Destroying the callback is what ends the question; no result is added, so the list stays at
    // one.
    presenter.m_pending = nullptr; // its window went with the editor
    EXPECT_EQ(results.size(), 1u);
    EXPECT_FALSE(InfoDialog::isShowingDialog()) << "an unanswered question does not hold up the next";
}

}  // namespace PresetBrowserModel_test
