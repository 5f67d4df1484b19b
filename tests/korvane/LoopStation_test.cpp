// The Loop Machine component: where it stands in the rack (head or tail),
// the neighbours it accepts, where it may be dropped, and its saved state.
#include "ChunkFuzz.h"
#include "ComponentHarness.h"

#include "src/components/LoopStation/LoopStation_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/Rack_DB.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LoopStation_test {

using namespace korvane_test;
using QZ::VANE::COMP::Component;
using QZ::VANE::COMP::HeadTailStation;
using QZ::VANE::COMP::LoopStation;

namespace {

// The template flag decides both what isFix() answers and which table ID is given, so one class
// serves as either kind of neighbour. Nothing else is overridden; the tests depend on the fixed or
// non-fixed trait alone.
template <bool kFixed>
class Part : public Component {
public:
    bool isFix() const override { return kFixed; }
    unsigned long getComponentsTableID() const override { return kFixed ? 4000 : 77000; }
};

// A rack chain from a pattern: F fixed, U non-fixed, L the loop machine
// under test, M another loop machine.
class Chain {
public:
    // Each component is linked with no successor given, which puts it at the end, so parts[i]
    // belongs to pattern[i] at first. Only an L sets station: a pattern without one leaves it
    // null, and with several the last one wins. An M is also a LoopStation but is never the one
    // under test.
    explicit Chain(const std::string& pattern)
    {
        for (char kind : pattern) {
            Component* c = kind == 'F'   ? static_cast<Component*>(new Part<true>)
                           : kind == 'U' ? static_cast<Component*>(new Part<false>)
                                         : static_cast<Component*>(new LoopStation);
            c->setRack(&rack);
            rack.linkBefore(c, nullptr);
            parts.push_back(c);
            if (kind == 'L')
                station = static_cast<LoopStation*>(c);
        }
    }
    // Unlinking has to come before the delete, because the rack deletes whatever is still linked
    // when it goes. The entry stays in parts so that the other indices keep their meaning, but its
    // pointer must not be used afterwards.
    void remove(size_t index)
    {
        rack.unlink(parts[index]);
        delete parts[index];
    }

    QZ::VANE::DB::Rack rack; // deletes what is still linked
    std::vector<Component*> parts;
    LoopStation* station = nullptr;
};

} // namespace

TEST(LoopStation, GuessesItsPlaceAndAcceptsNeighboursByIt)
{
    // One rack and the answers expected from its loop machine. The two bools for a non-fixed
    // neighbour depend on the guessed place and on whether anything stands on that side;
    // prevLoopMachine is the answer for another loop machine offered as the previous one.
    struct Row {
        const char* chain;
        int32_t state;
        bool prevNonFixed, prevLoopMachine, nextNonFixed;
    };
    // A non-fixed component before the machine makes it a tail, even with another one after it, as
    // in ULU. With non-fixed ones only after it, it is a head. A head refuses a non-fixed one
    // before it and a tail one after it, except at the very end of the rack: LU still accepts one
    // in front and FUL one behind.
    const Row rows[] = {
        {"FLF", HeadTailStation::eUnknown, true, true, true}, // no non-fixed components
        {"FLFU", HeadTailStation::eHead, false, true, true},
        {"FLUF", HeadTailStation::eHead, false, true, true},
        {"LU", HeadTailStation::eHead, true, true, true}, // nothing before it at all
        {"FULF", HeadTailStation::eTail, true, true, false},
        {"FUL", HeadTailStation::eTail, true, true, true}, // nothing after it at all
        {"ULU", HeadTailStation::eTail, true, true, true},
        {"FUFLFU", HeadTailStation::eTail, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chain);
        Chain chain(row.chain);
        Part<false> offered;
        LoopStation other;
        // This check has to stay first: the acceptance question on the next line is what makes the
        // station guess and store its place.
        EXPECT_EQ(chain.station->getHeadTailState(), HeadTailStation::eUnknown) << "nothing guessed yet";
        EXPECT_EQ(chain.station->acceptsAsPrevComponent(&offered), row.prevNonFixed);
        EXPECT_EQ(chain.station->getHeadTailState(), row.state);
        EXPECT_EQ(chain.station->acceptsAsPrevComponent(&other), row.prevLoopMachine);
        EXPECT_EQ(chain.station->acceptsAsNextComponent(&offered), row.nextNonFixed);
        EXPECT_TRUE(chain.station->acceptsAsNextComponent(&other));
        EXPECT_EQ(chain.station->guessHeadTailState(), row.state);
    }
}

TEST(LoopStation, MovingUpdatesItsPlaceAndAnEmptiedRackKeepsIt)
{
    // The machine starts at index 1 with the non-fixed component at index 3, so the first update
    // sees it only behind the machine and gives a head.
    Chain chain("FLFU");
    chain.station->onMoved();
    EXPECT_EQ(chain.station->getHeadTailState(), HeadTailStation::eHead);
    chain.rack.unlink(chain.station);
    chain.rack.linkBefore(chain.station, nullptr); // now after the non-fixed one
    chain.station->updateHeadTailState();
    EXPECT_EQ(chain.station->getHeadTailState(), HeadTailStation::eTail);
    // Index 3 is the position in the pattern, not in the rack, so this removes the U although the
    // machine now stands after it. Only fixed components remain. A fresh machine would report
    // eUnknown there, as the FLF row above shows, but this one already has a place and keeps it.
    chain.remove(3);
    chain.station->updateHeadTailState();
    EXPECT_EQ(chain.station->getHeadTailState(), HeadTailStation::eTail);
    EXPECT_EQ(chain.station->guessHeadTailState(), HeadTailStation::eTail);
    EXPECT_TRUE(chain.station->acceptsAsPrevComponent(nullptr));
}

TEST(LoopStation, MayBeDroppedBeforeFixedOnesAndNeverBetweenTwoNonFixedOnes)
{
    // The indices are 0 and 1 non-fixed, 2 fixed, 3 non-fixed and 4 the machine itself. Dropping
    // before index 1 would put it between 0 and 1, while before index 3 its left neighbour would
    // be the fixed one.
    Chain chain("UUFUL");
    LoopStation* station = chain.station;
    EXPECT_FALSE(station->canBeDroppedBefore(nullptr));
    EXPECT_FALSE(station->canBeDroppedBefore(station));
    EXPECT_FALSE(station->canBeDroppedBefore(chain.parts[0])) << "non-fixed with nothing before it";
    EXPECT_FALSE(station->canBeDroppedBefore(chain.parts[1])) << "between two non-fixed ones";
    EXPECT_TRUE(station->canBeDroppedBefore(chain.parts[2])) << "a fixed one";
    EXPECT_TRUE(station->canBeDroppedBefore(chain.parts[3])) << "non-fixed after a fixed one";
}

TEST(LoopStation, ItsPlaceIsSavedAfterTheComponentDataAndComesBackBeforeAnyCompile)
{
    LoopStation plain;
    // The qualified call bypasses LoopStation's own save, so these bytes are the base class part
    // alone. The station's record must begin with the same bytes and add just the four of the
    // state word.
    const std::vector<uint8_t> componentOnly = saveToBytes([&](QZ::GP::Stream& s) { plain.Component::save(s); });
    Chain chain("FUL");
    chain.station->updateHeadTailState();
    const std::vector<uint8_t> bytes = saveToBytes([&](QZ::GP::Stream& s) { chain.station->save(s); });
    ASSERT_EQ(bytes.size(), componentOnly.size() + 4);
    EXPECT_TRUE(std::equal(componentOnly.begin(), componentOnly.end(), bytes.begin()));

    // This machine stands in no rack, so the tail it reports after loading can only come from the
    // saved word.
    LoopStation loaded;
    loadFromBytes(bytes, [&](QZ::GP::Stream& s) { loaded.load(s); });
    EXPECT_EQ(loaded.getHeadTailState(), HeadTailStation::eTail);
    EXPECT_EQ(loaded.getViewMode(), Component::eBig);

    // A state word out of range, or none at all, is refused.
    std::vector<uint8_t> badWord = bytes;
    // Both outer bytes of the state word are set, so the value is far out of range whichever byte
    // order the stream wrote.
    badWord[bytes.size() - 4] = 7;
    badWord[bytes.size() - 1] = 7;
    const std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 2);
    // The flag that a loops' file name follows, with no name after it.
    std::vector<uint8_t> flaggedWithoutName = bytes;
    // The saved state is eTail, a small number that sits in the word's lowest byte. Finding it in
    // the last byte therefore means big-endian order. The flag belongs in the second lowest byte:
    // two from the end in that order, three from the end in the other. The OR keeps the valid
    // state beside it, so the missing name is the only damage.
    const bool bigEndian = bytes[bytes.size() - 1] == HeadTailStation::eTail;
    flaggedWithoutName[bytes.size() - (bigEndian ? 2 : 3)] |= LoopStation::kLoopFileFollows >> 8;
    for (const auto& damaged : {badWord, truncated, flaggedWithoutName}) {
        // A fresh machine for each damaged record, so eUnknown afterwards shows that the refused
        // load did not store a place.
        LoopStation station;
        EXPECT_THROW(loadFromBytes(damaged, [&](QZ::GP::Stream& s) { station.load(s); }),
                     QZ::VANE::DB::ChunkBlockError);
        EXPECT_EQ(station.getHeadTailState(), HeadTailStation::eUnknown);
    }
}

TEST(LoopStation, IsAFixedComponentThatCanBeDraggedAndSwitchedOff)
{
    LoopStation station;
    EXPECT_TRUE(station.isFix());
    EXPECT_TRUE(station.canBeDragged());
    EXPECT_TRUE(station.canBeSuspended());
    EXPECT_EQ(station.getComponentsTableID(), 53000u);
    EXPECT_STREQ(LoopStation::getName(), "Loop Machine");
    EXPECT_EQ(station.getViewMode(), Component::eBig);
}

TEST(LoopStation, ADamagedRecordIsRefusedOrReadAsAValidPlace)
{
    Chain chain("FUL");
    chain.station->updateHeadTailState();
    const std::vector<uint8_t> bytes = saveToBytes([&](QZ::GP::Stream& s) { chain.station->save(s); });
    LoopStation target;
    // The check runs on the target's state, and the unsigned cast turns a negative value into a
    // huge one, so a single comparison covers both ends of the range.
    fuzzBlock(bytes, blockLoader(target), 53000, 300,
              [&] { EXPECT_LE(uint32_t(target.getHeadTailState()), uint32_t(HeadTailStation::eTail)); });
    EXPECT_EQ(target.getHeadTailState(), HeadTailStation::eTail);
}

}  // namespace LoopStation_test
