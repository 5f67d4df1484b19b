/*
 * Fills the atom members from a table that pairs each X name with the member receiving its number.
 * The names go to the server in a single XInternAtoms call, and the results are copied back by
 * position.
 */
#include "uia/src/X11/AtomsX11_UIA.h"

#include <iterator>

namespace QZ::UIA::DETAIL {

void AtomsX11::intern(Display* display)
{
    // A pointer to member lets one loop store into differently named fields of whichever object
    // intern is called on.
    struct tNamed {
        const char* name;
        Atom AtomsX11::*member;
    };
    static const tNamed kNames[] = {
        {"WM_PROTOCOLS", &AtomsX11::wmProtocols},
        {"WM_DELETE_WINDOW", &AtomsX11::wmDeleteWindow},
        {"WM_STATE", &AtomsX11::wmState},
        {"WM_CHANGE_STATE", &AtomsX11::wmChangeState},
        {"_NET_WM_PING", &AtomsX11::netWmPing},
        {"_NET_WM_NAME", &AtomsX11::netWmName},
        {"UTF8_STRING", &AtomsX11::utf8String},
        {"_MOTIF_WM_HINTS", &AtomsX11::motifWmHints},
        {"_NET_WM_WINDOW_TYPE", &AtomsX11::netWmWindowType},
        {"_NET_WM_WINDOW_TYPE_NORMAL", &AtomsX11::netWmWindowTypeNormal},
        {"_NET_WM_WINDOW_TYPE_UTILITY", &AtomsX11::netWmWindowTypeUtility},
        {"_NET_WM_WINDOW_TYPE_DIALOG", &AtomsX11::netWmWindowTypeDialog},
        {"_NET_WM_STATE", &AtomsX11::netWmState},
        {"_NET_WM_STATE_ABOVE", &AtomsX11::netWmStateAbove},
        {"_NET_WM_STATE_FULLSCREEN", &AtomsX11::netWmStateFullscreen},
        {"_NET_WM_STATE_MODAL", &AtomsX11::netWmStateModal},
        {"_NET_FRAME_EXTENTS", &AtomsX11::netFrameExtents},
        {"_NET_ACTIVE_WINDOW", &AtomsX11::netActiveWindow},
        {"_NET_SUPPORTING_WM_CHECK", &AtomsX11::netSupportingWmCheck},
        {"XdndAware", &AtomsX11::xdndAware},
        {"XdndEnter", &AtomsX11::xdndEnter},
        {"XdndPosition", &AtomsX11::xdndPosition},
        {"XdndStatus", &AtomsX11::xdndStatus},
        {"XdndLeave", &AtomsX11::xdndLeave},
        {"XdndDrop", &AtomsX11::xdndDrop},
        {"XdndFinished", &AtomsX11::xdndFinished},
        {"XdndSelection", &AtomsX11::xdndSelection},
        {"XdndTypeList", &AtomsX11::xdndTypeList},
        {"XdndActionCopy", &AtomsX11::xdndActionCopy},
        {"text/uri-list", &AtomsX11::textUriList},
        {"_KORVANE_DROP", &AtomsX11::dropProperty},
    };
    // XInternAtoms takes non-const char pointers but only reads the names, hence the cast below.
    char* names[std::size(kNames)];
    Atom atoms[std::size(kNames)];
    for (size_t i = 0; i < std::size(kNames); ++i)
        names[i] = const_cast<char*>(kNames[i].name);
    // False for only_if_exists makes the server create names it does not know yet. On failure
    // nothing is copied, so a fresh object keeps None everywhere.
    if (!XInternAtoms(display, names, int(std::size(kNames)), False, atoms))
        return;
    // Results come back in table order: atoms[1] is the number of WM_DELETE_WINDOW and lands in
    // wmDeleteWindow. Rows can therefore be reordered freely.
    for (size_t i = 0; i < std::size(kNames); ++i)
        this->*kNames[i].member = atoms[i];
}

} // namespace QZ::UIA::DETAIL
