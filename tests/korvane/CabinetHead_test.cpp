// The cabinet head and cabinet components: slots and their states, the
// cabinet list, "add another cabinet", removal, chain rules, views and form
// IDs, and the head's local preset.
#include "CabinetRig.h"

#include "src/components/CabinetHead/CabinetHeadPresets_COMP.h"
#include "src/database/ChunkBlock_DB.h"

#include <gtest/gtest.h>

#include <cstring>

namespace CabinetHead_test {

using namespace korvane_test;

namespace {

std::vector<int> slotsOf(CabinetHead* head)
{
    std::vector<int> slots;
    for (Cabinet* cabinet : head->getCabinets())
        slots.push_back(cabinet->getSubCabID());
    return slots;
}

std::vector<uint8_t> localPreset(CabinetHead* head)
{
    return saveToBytes([&](QZ::GP::Stream& s) { head->saveLocalPreset(s); });
}

void loadLocalPreset(CabinetHead* head, const std::vector<uint8_t>& bytes)
{
    loadFromBytes(bytes, [&](QZ::GP::Stream& s) { head->loadLocalPreset(s); });
}

void setTriple(Cabinet* cabinet, int cab, int mic, int pos)
{
    setParameter(cabinet, "Cabinet", cab);
    setParameter(cabinet, "Mic", mic);
    setParameter(cabinet, "Mic Pos", pos);
}

} // namespace

TEST(CabinetHead, ANewHeadComesWithOneCabinetInSlotZero)
{
    CabinetRig rig;
    CabinetHead* head = rig.addHead();
    ASSERT_EQ(head->getCabinets().size(), 1u);
    Cabinet* cabinet = head->getCabinets().front();
    EXPECT_EQ(cabinet->getHead(), head);
    EXPECT_EQ(cabinet->getSubCabID(), 0);
    EXPECT_EQ(head->getSubCabState(0), CabinetHead::eSubCabActive);
    EXPECT_EQ(head->getNumPluggedInSubCabs(), 1);
    EXPECT_EQ(head->getNumImplicitSubComponents(), 1);
    EXPECT_TRUE(cabinet->isFirstInChain() && cabinet->isLastInChain());
    EXPECT_EQ(cabinet->getComponentName(), "Cabinet&Mic");
}

TEST(CabinetHead, SlotStatesFollowSuspensionAndRemoval)
{
    CabinetRig rig;
    CabinetHead* head = rig.addHead();
    Cabinet* c0 = head->getCabinets().front();
    Cabinet* c1 = rig.addCabinet();
    Cabinet* c2 = rig.addCabinet();
    EXPECT_EQ(slotsOf(head), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(head->getFirstFreeSubCabID(), 3);

    c1->suspend();
    EXPECT_EQ(head->getSubCabState(1), CabinetHead::eSubCabSuspended);
    EXPECT_EQ(head->getNumActiveSubCabs(), 2);
    c1->resume();
    EXPECT_EQ(head->getSubCabState(1), CabinetHead::eSubCabActive);

    // Removing slot 0's cabinet frees slot 0: the next cabinet takes it,
    // although it sits at the end of the run.
    rig.removeComponent(c0);
    EXPECT_EQ(head->getSubCabState(0), CabinetHead::eSubCabFree);
    EXPECT_EQ(slotsOf(head), (std::vector<int>{1, 2}));
    Cabinet* c3 = rig.addCabinet();
    EXPECT_EQ(c3->getSubCabID(), 0);
    EXPECT_EQ(slotsOf(head), (std::vector<int>{1, 2, 0}));

    // When one cabinet is left and it is suspended, it is resumed.
    c2->suspend();
    rig.removeComponent(c3);
    rig.removeComponent(c1);
    ASSERT_EQ(head->getCabinets().size(), 1u);
    EXPECT_FALSE(c2->isSuspended());
    EXPECT_EQ(head->getSubCabState(2), CabinetHead::eSubCabActive);
    // A second removal notice for a cabinet no longer in the list only
    // switches its slot off again.
    head->removeSubCabinet(c2);
    head->removeSubCabinet(c2);
    EXPECT_TRUE(head->getCabinets().empty());
    EXPECT_EQ(head->getNumPluggedInSubCabs(), 0);
}

TEST(CabinetHead, AddAnotherCabinetCopiesTheSourceIntoTheLowestFreeSlot)
{
    CabinetRig rig;
    CabinetHead* head = rig.addHead();
    Cabinet* first = head->getCabinets().front();
    Cabinet* source = rig.addCabinet();
    setTriple(source, 5, 2, 3);
    setParameter(source, "Volume", 0.8f);
    rig.removeComponent(first); // slot 0 free again
    source->suspend();
    rig.edits().m_aInsertions.clear();
    Component* below = source->getNext();

    source->addSubCabinet();
    ASSERT_EQ(head->getCabinets().size(), 2u);
    Cabinet* copy = head->getCabinets().back();
    // One insertion, directly below the source.
    EXPECT_EQ(rig.edits().m_aInsertions, (std::vector<Component*>{below}));
    EXPECT_EQ(source->getNext(), copy);
    EXPECT_EQ(copy->getSubCabID(), 0);
    EXPECT_TRUE(copy->isSuspended());
    EXPECT_EQ(head->getSubCabState(0), CabinetHead::eSubCabSuspended);
    for (const char* name : {"Cabinet", "Mic", "Mic Pos"})
        EXPECT_EQ(parameterValue<int>(copy, name), parameterValue<int>(source, name)) << name;
    EXPECT_FLOAT_EQ(parameterValue<float>(copy, "Volume"), 0.8f);
}

TEST(CabinetHead, EightCabinetsAreTheMost)
{
    CabinetRig rig;
    CabinetHead* head = rig.addHead();
    for (int i = 1; i < 8; ++i)
        rig.addCabinet();
    EXPECT_EQ(head->getFirstFreeSubCabID(), -1);
    EXPECT_EQ(head->createCabinet(), nullptr);
    head->getCabinets().back()->addSubCabinet();
    EXPECT_EQ(head->getCabinets().size(), 8u);
    // A ninth cabinet in the rack gets no slot, and its values reach no
    // slot of the kernel.
    Cabinet* ninth = rig.addCabinet();
    EXPECT_FALSE(ninth->isSubCabIDSet());
    EXPECT_FALSE(head->isRegistered(ninth));
    setParameter(ninth, "Cabinet", 13);
    setParameter(ninth, "Mic Pos", 2);
    rig.silence(40);
    const QZ::DSP::VaneCabinet& kernel = headData(head).getKernel();
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(kernel.getSelectedRow(slot), QZ::DSP::VaneCabinet::getFilterRow(0, 0, 0)) << slot;
}

TEST(CabinetHead, ChainRulesViewsAndForms)
{
    CabinetRig rig;
    CabinetHead* head = rig.addHead();
    Cabinet* top = head->getCabinets().front();
    Cabinet* last = rig.addCabinet();
    EXPECT_FALSE(head->acceptsAsNextComponent(last));
    EXPECT_FALSE(top->acceptsAsPrevComponent(head));
    EXPECT_EQ(top->getMasterForImplictComponent(), head);
    EXPECT_TRUE(top->isUnityWithImplictComponents());

    EXPECT_EQ(head->getSmallUIID(), 33u);
    EXPECT_EQ(head->getMidUIID(), 59u);
    EXPECT_EQ(head->getBigUIID(), 59u);
    EXPECT_EQ(top->getMidUIID(), 9u);
    EXPECT_EQ(last->getMidUIID(), 60u);
    EXPECT_EQ(last->getBigUIID(), 60u);
    EXPECT_EQ(top->getSmallUIID(), 0u);

    head->setViewMode(Component::eSmall);
    EXPECT_EQ(top->getViewMode(), Component::eSmall);
    EXPECT_FALSE(top->isComponentVisible());
    head->setViewMode(Component::eBig);
    EXPECT_EQ(last->getViewMode(), Component::eBig);
    EXPECT_TRUE(last->isComponentVisible());
}

TEST(CabinetHead, LocalPresetRoundTripsByteForByte)
{
    CabinetRig rig;
    CabinetHead* head = rig.addHead();
    Cabinet* second = rig.addCabinet();
    setTriple(head->getCabinets().front(), 12, 1, 2);
    setTriple(second, 16, 3, 4);
    setParameter(second, "Air", 0.3f);
    setParameter(head, "Master Volume", 0.6f);
    const auto saved = localPreset(head);

    // Into a second head with one cabinet: it grows to two and saves the same.
    CabinetRig other;
    CabinetHead* target = other.addHead();
    Component* belowHead = target->getNext();
    loadLocalPreset(target, saved);
    ASSERT_EQ(target->getCabinets().size(), 2u);
    EXPECT_EQ(parameterValue<int>(target->getCabinets().back(), "Cabinet"), 16);
    EXPECT_FLOAT_EQ(parameterValue<float>(target, "Master Volume"), 0.6f);
    EXPECT_EQ(localPreset(target), saved);
    EXPECT_EQ(other.edits().m_aSuppressions, (std::vector<bool>{true, false}));
    EXPECT_EQ(other.edits().m_aInsertions.back(), belowHead); // the new cabinet goes directly below the head
}

TEST(CabinetHead, LoadingFewerCabinetsRemovesTheTopmost)
{
    CabinetRig source;
    CabinetHead* sourceHead = source.addHead();
    source.addCabinet();
    source.addCabinet();
    setTriple(sourceHead->getCabinets()[0], 1, 0, 0);
    setTriple(sourceHead->getCabinets()[1], 2, 1, 1);
    setTriple(sourceHead->getCabinets()[2], 3, 2, 2);
    const auto three = localPreset(sourceHead);

    CabinetRig rig;
    CabinetHead* head = rig.addHead();
    for (int i = 0; i < 4; ++i)
        rig.addCabinet();
    Cabinet* third = head->getCabinets()[2];
    loadLocalPreset(head, three);
    ASSERT_EQ(head->getCabinets().size(), 3u);
    EXPECT_EQ(head->getCabinets()[0], third);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(parameterValue<int>(head->getCabinets()[i], "Cabinet"), i + 1);
}

TEST(CabinetHead, APresetWithoutAValidCountOrStructureIsRefusedBeforeTheRackChanges)
{
    CabinetRig rig;
    CabinetHead* head = rig.addHead();
    rig.addCabinet();
    setParameter(head, "Master Volume", 0.4f);
    const auto good = localPreset(head);

    // The count sits right after the cabinets block's header.
    const size_t headRecordEnd = [&] {
        const auto justHead = saveToBytes([&](QZ::GP::Stream& s) { head->save(s); });
        return justHead.size();
    }();
    auto withCount = [&](int32_t count) {
        auto bytes = good;
        std::memcpy(bytes.data() + headRecordEnd + 20, &count, 4);
        return bytes;
    };
    auto truncated = good;
    truncated.resize(good.size() - 10);
    for (const auto& bad : {withCount(0), withCount(9), withCount(-1), truncated}) {
        rig.edits().m_aInsertions.clear();
        setParameter(head, "Master Volume", 0.9f);
        EXPECT_THROW(loadLocalPreset(head, bad), QZ::VANE::DB::ChunkBlockError);
        EXPECT_EQ(head->getCabinets().size(), 2u);
        EXPECT_TRUE(rig.edits().m_aInsertions.empty());
        EXPECT_FLOAT_EQ(parameterValue<float>(head, "Master Volume"), 0.9f);
    }
}

TEST(CabinetHead, TheAmplifiersPresetsAreTheHeadsOwnData)
{
    for (const tCabinetHeadPreset& preset : CabinetHeadPresets::s_InitPresets) {
        const auto written = saveToBytes([&](QZ::GP::Stream& s) { CabinetHeadPresets::write(preset, s); });
        // A head in a rack set to the same values saves the same bytes.
        // A value below 0 is the cabinet's default (the head's own "INIT").
        CabinetRig rig;
        CabinetHead* head = rig.addHead();
        Cabinet* fresh = head->getCabinets().front();
        const auto valueOf = [&](int v, const char* name) { return v >= 0 ? v : parameterValue<int>(fresh, name); };
        const int cab = valueOf(preset.cabinet, "Cabinet"), mic = valueOf(preset.mic, "Mic"),
                  pos = valueOf(preset.position, "Mic Pos");
        setTriple(fresh, cab, mic, pos);
        EXPECT_EQ(localPreset(head), written) << preset.name;
        // Loaded into another head, it selects what the preset names.
        CabinetRig other;
        CabinetHead* target = other.addHead();
        other.addCabinet();
        loadLocalPreset(target, written);
        ASSERT_EQ(target->getCabinets().size(), 1u) << preset.name;
        Cabinet* cabinet = target->getCabinets().front();
        EXPECT_EQ(parameterValue<int>(cabinet, "Cabinet"), cab) << preset.name;
        EXPECT_EQ(parameterValue<int>(cabinet, "Mic"), mic) << preset.name;
        EXPECT_EQ(parameterValue<int>(cabinet, "Mic Pos"), pos) << preset.name;
    }
    EXPECT_EQ(CabinetHeadPresets::find("DadiZO INIT")->cabinet, 19);
    EXPECT_EQ(CabinetHeadPresets::find("nothing"), nullptr);
}

// A head added on its own starts from the first of its presets that is not
// an amplifier's: its own "INIT" where the list has it (it ranks first), a
// preset of the user's where the list has only that beside the amplifiers'
// (a user's folder made before the head had a preset of its own holds the
// amplifiers' presets, "DA Rir INIT" first); with only the amplifiers' it
// keeps its defaults, its own preset's state, under the name "INIT".
TEST(CabinetHead, ANewHeadStartsFromItsOwnPresetNeverAnAmplifiers)
{
    const auto presetOf = [](int cabinet) {
        return saveToBytes([&](QZ::GP::Stream& s) { CabinetHeadPresets::write({"", cabinet, -1, -1}, s); });
    };
    const int defaultCabinet = [] {
        CabinetRig rig;
        return parameterValue<int>(rig.addHead()->getCabinets().front(), "Cabinet");
    }();
    struct Case {
        const char* what;
        const char* extra; // a preset listed after the amplifiers', or none
        int cabinet;
    };
    const Case cases[] = {
        {"only the amplifiers' presets", nullptr, defaultCabinet},
        {"the amplifiers' presets and the head's own INIT", "INIT", 7},
        {"the amplifiers' presets and one of the user's", "My Stack", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CabinetRig rig;
        auto& presets = rig.edits().m_aPresets[CabinetHead::kTableID];
        for (const tCabinetHeadPreset& preset : CabinetHeadPresets::s_InitPresets)
            if (std::strcmp(preset.name, CabinetHeadPresets::kOwnPresetName) != 0)
                presets.push_back({preset.name, presetOf(preset.cabinet)});
        if (c.extra != nullptr)
            presets.push_back({c.extra, presetOf(c.cabinet)});
        ASSERT_EQ(presets.front().first, "Videdavu INIT");
        CabinetHead* head = rig.addHead();
        ASSERT_EQ(head->getCabinets().size(), 1u);
        EXPECT_EQ(parameterValue<int>(head->getCabinets().front(), "Cabinet"), c.cabinet);
        if (c.extra == nullptr) {
            EXPECT_EQ(head->getComponentTemplateNameFromPreset(), CabinetHeadPresets::kOwnPresetName);
        }
    }
}

}  // namespace CabinetHead_test
