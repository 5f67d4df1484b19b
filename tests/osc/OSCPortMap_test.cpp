// Named target ports, the send levels' buffer rings and the address label.
#include "osc/TOSCLabel_OSC.h"
#include "osc/TOSCPortMap_OSC.h"
#include "osc/TOSCSender_OSC.h"
#include "osc/TUDPSocket_OSC.h"

#include <gtest/gtest.h>

#include <chrono>
#include <list>
#include <string>
#include <thread>

namespace OSCPortMap_test {

namespace {

TUDPAddress at(uint32_t address, uint32_t port) { return TUDPAddress(address, port); }

} // namespace

TEST(OSCPortMap, ReAddressingKeepsAPortsPlace)
{
    TOSCPortMap map;
    TOSCPort* a = map.addPort("A", at(0x0A000001, 10));
    map.addPort("B", at(0x0A000002, 20));
    // A known name gets its new address in the same object, so pointers held elsewhere stay valid
    // and see the change.
    TOSCPort* again = map.addPort("A", at(0x0A000003, 30));
    EXPECT_EQ(again, a);
    std::list<TOSCPort*> ports;
    map.getPorts(ports);
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports.front(), a);
    EXPECT_EQ(a->getAddress().getAddress(), 0x0A000003u);
    EXPECT_EQ(a->getAddress().getPort(), 30u);
}

TEST(OSCPortMap, RemovedPortsStayInTheListNotValid)
{
    TOSCPortMap map;
    TOSCPort* first = map.addPort("1", at(1, 1));
    TOSCPort* removed = map.addPort("2", at(2, 2));
    TOSCPort* third = map.addPort("3", at(3, 3));
    // Removal only marks the port as not valid and clears its address. The object lives on, which
    // is why it can still be read below.
    map.removePort("2");
    EXPECT_FALSE(removed->isValid());
    EXPECT_EQ(removed->getAddress().getAddress(), 0u) << "the object stays usable";
    EXPECT_EQ(map.findPortByName("2"), nullptr);
    std::list<TOSCPort*> ports;
    // Ports that are no longer valid are left out of the list, and the others keep their order.
    map.getPorts(ports);
    EXPECT_EQ(ports, (std::list<TOSCPort*>{first, third}));
    TOSCPort* readded = map.addPort("2", at(4, 4));
    EXPECT_NE(readded, removed) << "a new port object is appended";
    // The count includes the removed port: three were added at first and one later.
    EXPECT_EQ(map.getPortCount(), 4u);
}

TEST(OSCPortMap, FindByAddressMatchesAddressAndPortTogether)
{
    TOSCPortMap map;
    TOSCPort* port = map.addPort("P", at(0x7F000001, 5000));
    EXPECT_EQ(map.findPortByAddress(at(0x7F000001, 5000)), port);
    // The first lookup differs only in the port, the next only in the address; neither may match.
    EXPECT_EQ(map.findPortByAddress(at(0x7F000001, 5001)), nullptr);
    EXPECT_EQ(map.findPortByAddress(at(0x7F000002, 5000)), nullptr);
}

TEST(OSCPortMap, TheMapHoldsAtMostSixtyFourNames)
{
    TOSCPortMap map;
    for (size_t i = 0; i < TOSCPortMap::kMaxPorts; ++i)
        ASSERT_NE(map.addPort("peer" + std::to_string(i), at(1, uint32_t(i + 1))), nullptr);
    // A full map returns null for a new name, so callers have to check the result.
    EXPECT_EQ(map.addPort("one too many", at(1, 99)), nullptr);
    EXPECT_NE(map.addPort("peer3", at(2, 2)), nullptr) << "known names are still re-addressed";
    EXPECT_EQ(map.getPortCount(), TOSCPortMap::kMaxPorts);
}

TEST(OSCSender, TakesOneLessBufferThanItsSlotsAndRefusesIncompleteAddresses)
{
    TOSCSender sender(128, 256);
    // An address of 0 or a port of 0 is refused before a buffer is used up.
    EXPECT_EQ(sender.openBuffer(at(0, 5)), nullptr);
    EXPECT_EQ(sender.openBuffer(at(5, 0)), nullptr);
    int taken = 0;
    // Each buffer is opened, filled and closed with its length before the next is asked for. Null
    // means the ring is full: of 128 slots, 127 can be used.
    while (char* buffer = sender.openBuffer(at(0x7F000001, 9))) {
        buffer[0] = 'x';
        sender.closeBuffer(1);
        ++taken;
    }
    EXPECT_EQ(taken, 127);
    // Flushing discards what waits without a socket, which makes room again.
    sender.flush();
    EXPECT_NE(sender.openBuffer(at(0x7F000001, 9)), nullptr);
}

TEST(OSCSender, SendsInOrderAndDropsWhatCannotBeDelivered)
{
    TUDPSocket receiver;
    TUDPAddress local;
    // Port 0 lets the system choose, so the messages below are addressed with getLocalPort.
    local.set(TUDPAddress::eLoopback, 0);
    ASSERT_EQ(receiver.open(&local, nullptr, nullptr), 0);
    TUDPSocket socket;
    ASSERT_EQ(socket.open(nullptr, nullptr, nullptr), 0);

    TOSCSender sender(8, 16);
    for (char c : {'a', 'b'}) {
        char* buffer = sender.openBuffer(at(0x7F000001, receiver.getLocalPort()));
        ASSERT_NE(buffer, nullptr);
        buffer[0] = c;
        sender.closeBuffer(1);
    }
    // One call sends both waiting buffers and empties the ring.
    EXPECT_TRUE(sender.sendData(&socket));
    EXPECT_FALSE(sender.hasWaiting());
    std::string got;
    // Delivery may lag behind the send, so this polls up to 200 times with 5 ms pauses, about a
    // second in all.
    for (int i = 0; i < 200 && got.size() < 2; ++i) {
        char c;
        if (receiver.recv(&c, 1, nullptr) == 1)
            got += c;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(got, "ab");
}

TEST(OSCLabel, KeepsAtMost126Characters)
{
    TOSCLabel label;
    // The '/' is added on top of the limit, so 200 characters become 127 including it.
    label.setLabel(std::string(200, 'n').c_str());
    EXPECT_EQ(std::string(label.get()), "/" + std::string(126, 'n'));
    // A shorter label must replace the long one completely, with none of its characters left
    // behind.
    label.setLabel("tempo");
    EXPECT_STREQ(label.get(), "/tempo");
}

}  // namespace OSCPortMap_test
