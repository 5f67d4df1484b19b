/*
 * Tracks one drag at a time through m_source, m_target and three flags, turning X client messages
 * into drag events for the window below. An enter message starts the transfer of the data at once,
 * but the answer arrives later as a separate selection event, so positions can come before the
 * files are known. m_bPositioned and m_bEntered record which half has arrived, and deliverOver
 * runs once both have. The path ends in leave(), which tells the window and clears the state, so
 * that messages from a former source no longer match.
 */
#include "uia/src/X11/XdndReceiverX11_UIA.h"

#include "uia/src/X11/AtomsX11_UIA.h"

#include <X11/Xatom.h>

#include <cstring>

namespace QZ::UIA::DETAIL {

namespace {

constexpr long kStatusAccepts = 1;
constexpr long kStatusSendPositions = 2; // positions even inside an unchanged rectangle
// Counted in 32-bit units, which is one atom each, so only the first 64 offered types are looked
// at.
constexpr size_t kMaxTypeList = 64;
constexpr long kMaxDropBytes = 1 << 20;  // longs of 32 bits: 4 MiB of file names

// The value 0 to 15 of a hex digit in either case; -1 for anything else, which decodeUriPath takes
// as a malformed escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The percent-decoded path; false for a malformed escape or a NUL.
bool decodeUriPath(const std::string& in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Both digits must lie inside the text: in "%41" at the very end, i + 2 is the last index
        // and passes, while "%4" gives -1 and fails the whole path.
        const int high = i + 2 < in.size() ? hexValue(in[i + 1]) : -1;
        const int low = i + 2 < in.size() ? hexValue(in[i + 2]) : -1;
        // An escaped NUL is refused because it would cut the path short wherever it is used as a C
        // string.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        // For "%20" this is 2 * 16 + 0 = 32, a space. The index then skips the two digits, and the
        // loop's own step skips the percent sign.
        out += char(high * 16 + low);
        i += 2;
    }
    // Only absolute paths pass. On any false return the output may hold a partial path, which the
    // caller throws away.
    return !out.empty() && out[0] == '/';
}

// The local path of one URI line; empty when it names none.
std::string localPathOf(const std::string& uri)
{
    static const std::string kScheme = "file://";
    if (uri.compare(0, kScheme.size(), kScheme) != 0)
        return {};
    const size_t pathStart = uri.find('/', kScheme.size());
    if (pathStart == std::string::npos)
        return {};
    const std::string host = uri.substr(kScheme.size(), pathStart - kScheme.size());
    if (!host.empty() && host != "localhost")
        return {};
    std::string path;
    return decodeUriPath(uri.substr(pathStart), path) ? path : std::string();
}

} // namespace

XdndReceiverX11::XdndReceiverX11(Display* display, const AtomsX11& atoms, tDeliver deliver)
    : m_pDisplay(display)
    , m_atoms(atoms)
    , m_deliver(std::move(deliver))
{
}

std::vector<std::string> XdndReceiverX11::parseUriList(const std::string& text)
{
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // When the last line has no line feed, end is the text's size and start moves one past it,
        // which ends the loop.
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::string path = localPathOf(line);
        if (!path.empty())
            paths.push_back(std::move(path));
    }
    return paths;
}

// A leave or drop counts only when its first long names the current source; otherwise false is
// returned, as for a message of another type, and the current drag stays untouched.
bool XdndReceiverX11::handleClientMessage(const XClientMessageEvent& message)
{
    if (message.format != 32)
        return false;
    const Atom type = message.message_type;
    if (type == m_atoms.xdndEnter)
        onEnter(message);
    else if (type == m_atoms.xdndPosition)
        onPosition(message);
    else if (type == m_atoms.xdndLeave && ::Window(message.data.l[0]) == m_source)
        leave();
    else if (type == m_atoms.xdndDrop && ::Window(message.data.l[0]) == m_source)
        onDrop();
    else
        return false;
    return true;
}

bool XdndReceiverX11::offersUriList(const XClientMessageEvent& message)
{
    // Bit 0 of the second long says that the source offers more than three types. When it is
    // clear, the types sit in the message itself, in longs 2 to 4.
    if (!(message.data.l[1] & 1)) {
        for (int i = 2; i < 5; ++i)
            if (Atom(message.data.l[i]) == m_atoms.textUriList)
                return true;
        return false;
    }
    // More than three types: the source lists them in a property.
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool offers = false;
    if (XGetWindowProperty(m_pDisplay, ::Window(message.data.l[0]), m_atoms.xdndTypeList, 0, kMaxTypeList, False,
                           XA_ATOM, &actualType, &format, &count, &after, &data) == Success &&
        data) {
        // Xlib hands out format 32 data as an array of C longs, even where a long has 64 bits, so
        // reading it as Atom is right. Any other format must not be read this way, hence the check
        // in the loop.
        const auto* types = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && format == 32; ++i)
            offers = offers || types[i] == m_atoms.textUriList;
        XFree(data);
    }
    return offers;
}

void XdndReceiverX11::onEnter(const XClientMessageEvent& message)
{
    // A source that went away without a leave message would otherwise keep its state, and the
    // window would never hear that the old drag ended.
    if (m_source != None)
        leave();
    // The version is the top byte of the second long: 0x05000001 means version 5 with the type
    // list in a property. A drag refused here sets no source, so its later positions fail the
    // check in onPosition.
    const long version = (message.data.l[1] >> 24) & 0xFF;
    if (version > kVersion || !offersUriList(message))
        return;
    m_source = ::Window(message.data.l[0]);
    m_target = message.window;
    // The request only asks for the data. The source writes it to dropProperty on the target
    // window, and handleSelectionNotify picks it up when the server reports it.
    XConvertSelection(m_pDisplay, m_atoms.xdndSelection, m_atoms.textUriList, m_atoms.dropProperty, m_target,
                      CurrentTime);
    XFlush(m_pDisplay);
}

// Builds an event from the last position received. A drop uses that position too, since onDrop
// takes none from its message. The pointer is kept in root coordinates and translated for each
// event, so a window that moved in between still gets the right local point.
NativeEvent XdndReceiverX11::at(NativeEvent::eKind kind)
{
    NativeEvent event(kind);
    event.screenPosition = m_root;
    int x = 0;
    int y = 0;
    ::Window child = None;
    XTranslateCoordinates(m_pDisplay, DefaultRootWindow(m_pDisplay), m_target, m_root.x, m_root.y, &x, &y, &child);
    event.position = GP::Point(x, y);
    return event;
}

bool XdndReceiverX11::deliverOver()
{
    m_bAccepted = m_deliver(m_target, at(NativeEvent::eDragOver));
    // The flags are 3 for a window that would take the drop and 2 for one that would not; a
    // refusal also names no action. The two zeros leave the rectangle empty.
    send(m_atoms.xdndStatus, (m_bAccepted ? kStatusAccepts : 0) | kStatusSendPositions, 0, 0,
         long(m_bAccepted ? m_atoms.xdndActionCopy : None));
    return m_bAccepted;
}

void XdndReceiverX11::onPosition(const XClientMessageEvent& message)
{
    if (::Window(message.data.l[0]) != m_source || message.window != m_target)
        return;
    // The root position is packed with x in the upper and y in the lower 16 bits: 0x01F40064 is x
    // 500, y 100.
    m_root = GP::Point(int32_t((message.data.l[2] >> 16) & 0xFFFF), int32_t(message.data.l[2] & 0xFFFF));
    m_bPositioned = true;
    if (m_bEntered)
        deliverOver();
    else
        send(m_atoms.xdndStatus, kStatusSendPositions, 0, 0, long(None)); // the data is still on its way
}

// Completes what onEnter asked for. The checks drop an answer that comes after the drag has left,
// since leave() has cleared the source by then.
bool XdndReceiverX11::handleSelectionNotify(const XSelectionEvent& selection)
{
    if (selection.selection != m_atoms.xdndSelection || selection.requestor != m_target || m_source == None)
        return false;
    // m_bEntered stays false, so positions go on being answered with a refusal and a drop is
    // reported as not taken.
    if (selection.property == None)
        return true; // the source gave nothing
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // Passing True deletes the property once it has been read to its end, so that it does not stay
    // behind on the window.
    if (XGetWindowProperty(m_pDisplay, m_target, m_atoms.dropProperty, 0, kMaxDropBytes, True, AnyPropertyType,
                           &actualType, &format, &count, &after, &data) == Success &&
        data) {
        if (format == 8)
            text.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    // The window is told even when no path could be read; it then sees an empty list and decides
    // by its answer whether the drag has entered.
    NativeEvent enter(NativeEvent::eDragEnter);
    enter.paths = parseUriList(text);
    m_bEntered = m_deliver(m_target, enter);
    // A position that came before the data was answered with a refusal, so the window is asked now
    // and the source gets a second status without having to move the pointer.
    if (m_bEntered && m_bPositioned)
        deliverOver();
    return true;
}

void XdndReceiverX11::onDrop()
{
    // The window sees the drop only if it took the enter and accepted the last position. A drop
    // that comes before the data is therefore finished as not taken.
    const bool taken = m_bEntered && m_bAccepted && m_deliver(m_target, at(NativeEvent::eDragDrop));
    send(m_atoms.xdndFinished, taken ? 1 : 0, long(taken ? m_atoms.xdndActionCopy : None), 0, 0);
    // This must follow the send, which needs the source and target that leave() clears. The window
    // gets its leave event after a drop as well.
    leave();
}

void XdndReceiverX11::leave()
{
    // Sent only to a window that accepted the enter, and before the reset, because the delivery
    // needs m_target.
    if (m_bEntered)
        m_deliver(m_target, NativeEvent(NativeEvent::eDragLeave));
    m_source = None;
    m_target = None;
    m_bEntered = false;
    m_bAccepted = false;
    m_bPositioned = false;
}

void XdndReceiverX11::send(Atom type, long l1, long l2, long l3, long l4)
{
    XEvent reply{};
    reply.xclient.type = ClientMessage;
    reply.xclient.window = m_source;
    reply.xclient.message_type = type;
    reply.xclient.format = 32;
    // The protocol's replies carry the target window in the first long, while the event itself is
    // addressed to the source.
    reply.xclient.data.l[0] = long(m_target);
    reply.xclient.data.l[1] = l1;
    reply.xclient.data.l[2] = l2;
    reply.xclient.data.l[3] = l3;
    reply.xclient.data.l[4] = l4;
    XSendEvent(m_pDisplay, m_source, False, NoEventMask, &reply);
    // Without the flush the reply could sit in Xlib's output buffer while the source waits for it.
    XFlush(m_pDisplay);
}

} // namespace QZ::UIA::DETAIL
