// What the desktop's file chooser needs apart from the desktop: the session
// bus's address (never one that would start a bus) and the path of a file
// URI the portal answers.
#include "uia/src/Services/PortalFileChooser_UIA.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace PortalFileChooser_test {

using QZ::UIA::DETAIL::PortalFileChooser;

TEST(PortalFileChooser, TheBusAddressIsASocketOrTCPNeverOneThatStartsABus)
{
    const char* kept = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The text is copied because setenv in the loop may invalidate the pointer getenv returned.
    // After that, kept is only compared with null.
    const std::string before = kept != nullptr ? kept : "";
    const struct {
        const char* address;
        const char* taken;
    } cases[] = {
        {"unix:path=/tmp/bus", "unix:path=/tmp/bus"},
        {"tcp:host=localhost,port=1234", "tcp:host=localhost,port=1234"},
        {"autolaunch:", ""},
        {"disabled:", ""},
        {"unix:path=/tmp/bus;autolaunch:", ""},
        {"no address", ""},
    };
    for (const auto& c : cases) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", c.address, 1);
        // A refused address comes back as an empty string. One autolaunch entry spoils a whole
        // list: unix:path=/tmp/bus;autolaunch: gives nothing, though its first entry alone is
        // taken.
        EXPECT_EQ(PortalFileChooser::sessionBusAddress(), c.taken) << c.address;
    }
    // A variable that was unset must be unset again, because an empty value would be a different
    // state for later tests.
    if (kept != nullptr)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", before.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST(PortalFileChooser, AFileURIGivesItsDecodedPath)
{
    // An empty host and localhost are both accepted, another host is not. A decoded zero byte
    // refuses the whole URI, while a percent sign at the very end stays as it is.
    const struct {
        const char* uri;
        const char* path;
    } cases[] = {
        {"file:///home/me/take%201.wav", "/home/me/take 1.wav"},
        {"file://localhost/tmp/x.bnk", "/tmp/x.bnk"},
        {"file:///caf%C3%A9.wav", "/caf\xC3\xA9.wav"},
        {"file://elsewhere/tmp/x.bnk", ""},
        {"https://example.org/x.wav", ""},
        {"file:///a%00b", ""},
        {"file:///50%", "/50%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortalFileChooser::pathOfFileURI(c.uri), c.path) << c.uri;
}

} // namespace PortalFileChooser_test
