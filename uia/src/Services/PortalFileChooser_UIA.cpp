/*
 * Asks the desktop portal for a file or folder over a private D-Bus connection, on a thread of its
 * own so that the main loop keeps running. The main thread turns the request into a plain tCall
 * and starts the thread, which sends the call, waits for the Response signal and stores the result
 * in a shared tPending. An event posted to the main loop then leads to finish, which joins the
 * thread and calls done. Where no bus or portal takes the request, FileChooserWindow stands in. A
 * stop flag withdraws a request whose parent has gone or that shutdown ends.
 */
#include "uia/src/Services/PortalFileChooser_UIA.h"

#include "gp/src/Common/StringHelpers_GP.h"
#include "gp/src/Common/ThreadGuard_GP.h"
#include "platform/mainloop/MainLoopPosix.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/FileChooserWindow_UIA.h"
#include "uia/src/Services/FileDialog_UIA.h"
#include "uia/src/Services/PopupWindow_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"

#include <dbus/dbus.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace QZ::UIA::DETAIL {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
// The portal's version that chooses folders ("directory").
constexpr uint32_t kFolderVersion = 3;
// Waits of the thread: a call to the bus, one round of listening for the
// answer (the stop flag is looked at between rounds).
constexpr int kCallTimeoutMs = 5000;
// Also bounds how long a join waits for a thread that is listening; one that is inside a call to
// the bus can take up to kCallTimeoutMs instead.
constexpr int kListenRoundMs = 100;
// The main loop's event that the thread's end posts.
constexpr uint32_t kEventClass = 0x7072746Cu; // 'prtl'
constexpr uint32_t kEventKind = 0x646F6E65u;  // 'done'

// One filter of the portal: its label (UTF-8) and name patterns.
struct tFilter {
    std::string label;
    std::vector<std::string> patterns;
    int32_t entry = -1; // the request's menu entry, -1 the all-files item
};

// What the thread needs of a request, made on the main thread (the file
// dialog is not touched from the thread).
struct tCall {
    FileDialog::eFileAction action = FileDialog::eOpenFile;
    std::string parentWindow; // "x11:…", empty for none
    std::string title;        // UTF-8
    std::string folder;       // POSIX
    std::string proposedName; // UTF-8
    std::vector<tFilter> filters;
    // An index into filters, not into the type menu; it has a meaning only when filters is not
    // empty.
    size_t firstFilter = 0;
};

// Text that is not valid UTF-8 after the conversion becomes empty, because libdbus accepts nothing
// else as a string argument.
std::string utf8(const std::string& macRoman)
{
    const std::string text = GP::makePlatformString(macRoman, GP::eStringEncodingMacRoman);
    return dbus_validate_utf8(text.c_str(), nullptr) ? text : std::string();
}

tCall makeCall(const FileChooser::tRequest& request)
{
    tCall call;
    call.action = request.action;
    if (request.parent != nullptr && !request.parent->isNull()) {
        char id[32];
        // The portal takes an X11 window as its ID in hexadecimal without a prefix: handle
        // 0x2a00007 becomes "x11:2a00007".
        std::snprintf(id, sizeof id, "x11:%lx", reinterpret_cast<unsigned long>(request.parent->getOSHandle()));
        call.parentWindow = id;
    }
    call.title = utf8(FileChooser::titleOf(request));
    call.folder = request.folder;
    call.proposedName = utf8(request.proposedName);
    // Without filters the call carries neither "filters" nor "current_filter", which suits a
    // folder request.
    if (request.action == FileDialog::eChooseFolder || request.dialog == nullptr)
        return call;
    for (size_t i = 0; i < request.typeMenu.size(); ++i) {
        // Separators and entries without patterns are dropped, so filter and menu indices drift
        // apart. With a menu of A, "-", B and firstEntry 2, B becomes filter 1: firstFilter is 1,
        // while the filter's entry stays 2 for the way back.
        std::vector<std::string> patterns = request.dialog->getMenuPatterns(i);
        if (request.typeMenu[i] == "-" || patterns.empty())
            continue;
        if (int32_t(i) == request.firstEntry)
            call.firstFilter = call.filters.size();
        call.filters.push_back({utf8(request.typeMenu[i]), std::move(patterns), int32_t(i)});
    }
    if (request.allFilesItem)
        call.filters.push_back({FileChooser::kAllFilesLabel, {"*"}, -1});
    return call;
}

// ---- the D-Bus side, on the chooser's thread

class Connection {
public:
    explicit Connection(const std::string& address)
    {
        DBusError error;
        dbus_error_init(&error);
        // Private, not shared: libdbus lets only the owner of a private connection close it, and
        // closing it here cannot disturb another user of the bus in this process.
        m_pConnection = dbus_connection_open_private(address.c_str(), &error);
        if (m_pConnection != nullptr) {
            // A bus that goes away ends nothing but this chooser.
            dbus_connection_set_exit_on_disconnect(m_pConnection, FALSE);
            // Registering gives the connection the unique name that requestPath needs. A
            // connection that fails here is closed at once, so that get answers null and the
            // destructor has nothing left to do.
            if (!dbus_bus_register(m_pConnection, &error)) {
                dbus_connection_close(m_pConnection);
                dbus_connection_unref(m_pConnection);
                m_pConnection = nullptr;
            }
        }
        dbus_error_free(&error);
    }
    ~Connection()
    {
        if (m_pConnection == nullptr)
            return;
        dbus_connection_flush(m_pConnection);
        dbus_connection_close(m_pConnection);
        dbus_connection_unref(m_pConnection);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    DBusConnection* get() const { return m_pConnection; }

    // Sends the call and waits for its reply; null on an error.
    DBusMessage* call(DBusMessage* message) const
    {
        DBusError error;
        dbus_error_init(&error);
        // An error reply from the other side comes back as null too. The caller owns the reply and
        // keeps its own reference to the message. Signals that arrive during the wait stay queued
        // for the loop in askPortal.
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_pConnection, message, kCallTimeoutMs, &error);
        dbus_error_free(&error);
        return reply;
    }

private:
    DBusConnection* m_pConnection = nullptr;
};

// Holds one reference to a message and gives it up at the end of the scope; null is allowed, so
// the result of a failed call can be wrapped directly.
struct MessageRef {
    DBusMessage* message;
    explicit MessageRef(DBusMessage* m) : message(m) {}
    ~MessageRef()
    {
        if (message != nullptr)
            dbus_message_unref(message);
    }
    MessageRef(const MessageRef&) = delete;
    MessageRef& operator=(const MessageRef&) = delete;
};

// Reads the chooser interface's version property; 0 means that there is no portal, no such
// interface or an answer of the wrong type. The property comes wrapped in a variant, which has to
// be entered before the number can be read.
uint32_t portalVersion(const Connection& bus)
{
    MessageRef get(dbus_message_new_method_call(kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get"));
    const char* interface = kChooserInterface;
    const char* property = "version";
    if (get.message == nullptr || !dbus_message_append_args(get.message, DBUS_TYPE_STRING, &interface,
                                                            DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID))
        return 0;
    MessageRef reply(bus.call(get.message));
    DBusMessageIter it, variant;
    if (reply.message == nullptr || !dbus_message_iter_init(reply.message, &it) ||
        dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_VARIANT)
        return 0;
    dbus_message_iter_recurse(&it, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_UINT32)
        return 0;
    dbus_uint32_t version = 0;
    dbus_message_iter_get_basic(&variant, &version);
    return version;
}

// Appends {key: variant(value)} to an a{sv} being built.
class Options {
public:
    // Opens the array at once, so nothing may be appended to args until close has run, and args
    // must outlive this object.
    explicit Options(DBusMessageIter& args) : m_rArgs(args)
    {
        dbus_message_iter_open_container(&m_rArgs, DBUS_TYPE_ARRAY, "{sv}", &m_dict);
    }
    void close() { dbus_message_iter_close_container(&m_rArgs, &m_dict); }

    // The callback must append exactly one value of the type that signature names. The variant is
    // closed before the dictionary entry, since libdbus wants containers closed in the reverse
    // order of opening.
    void add(const char* key, const char* signature, const std::function<void(DBusMessageIter&)>& value)
    {
        DBusMessageIter entry, variant;
        dbus_message_iter_open_container(&m_dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
        value(variant);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&m_dict, &entry);
    }
    void addString(const char* key, const std::string& text)
    {
        add(key, "s", [&](DBusMessageIter& v) {
            const char* s = text.c_str();
            dbus_message_iter_append_basic(&v, DBUS_TYPE_STRING, &s);
        });
    }
    void addBool(const char* key, bool on)
    {
        add(key, "b", [&](DBusMessageIter& v) {
            // libdbus reads a four-byte dbus_bool_t through the pointer, so the address of a C++
            // bool would not do.
            const dbus_bool_t b = on ? TRUE : FALSE;
            dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &b);
        });
    }
    // A path as the portal takes it: the bytes with a closing NUL.
    void addBytes(const char* key, const std::string& bytes)
    {
        add(key, "ay", [&](DBusMessageIter& v) {
            DBusMessageIter array;
            dbus_message_iter_open_container(&v, DBUS_TYPE_ARRAY, "y", &array);
            const char* data = bytes.c_str();
            // The size counts the NUL that c_str guarantees: "/tmp" is sent as 5 bytes. The
            // function takes the address of the data pointer, not the pointer itself.
            dbus_message_iter_append_fixed_array(&array, DBUS_TYPE_BYTE, &data, int(bytes.size() + 1));
            dbus_message_iter_close_container(&v, &array);
        });
    }

private:
    DBusMessageIter& m_rArgs;
    DBusMessageIter m_dict;
};

// One (sa(us)): a filter's label and its glob patterns (kind 0).
void appendFilter(DBusMessageIter& into, const tFilter& filter)
{
    // A struct takes a null signature because libdbus derives it from what is appended; the order
    // of label and then patterns is therefore part of the type.
    DBusMessageIter structure, patterns;
    dbus_message_iter_open_container(&into, DBUS_TYPE_STRUCT, nullptr, &structure);
    const char* label = filter.label.c_str();
    dbus_message_iter_append_basic(&structure, DBUS_TYPE_STRING, &label);
    dbus_message_iter_open_container(&structure, DBUS_TYPE_ARRAY, "(us)", &patterns);
    for (const std::string& pattern : filter.patterns) {
        DBusMessageIter one;
        dbus_message_iter_open_container(&patterns, DBUS_TYPE_STRUCT, nullptr, &one);
        const dbus_uint32_t glob = 0;
        const char* text = pattern.c_str();
        dbus_message_iter_append_basic(&one, DBUS_TYPE_UINT32, &glob);
        dbus_message_iter_append_basic(&one, DBUS_TYPE_STRING, &text);
        dbus_message_iter_close_container(&patterns, &one);
    }
    dbus_message_iter_close_container(&structure, &patterns);
    dbus_message_iter_close_container(&into, &structure);
}

DBusMessage* makeChooserCall(const tCall& call, const std::string& token)
{
    // Choosing a folder is also an OpenFile call, told apart by the "directory" option alone.
    const bool saving = call.action == FileDialog::eSaveFile;
    DBusMessage* message =
        dbus_message_new_method_call(kPortalName, kPortalPath, kChooserInterface, saving ? "SaveFile" : "OpenFile");
    if (message == nullptr)
        return nullptr;
    DBusMessageIter args;
    dbus_message_iter_init_append(message, &args);
    const char* parent = call.parentWindow.c_str();
    const char* title = call.title.c_str();
    // Parent, title and options have to follow each other in this order, as the signature of both
    // methods is made up of two strings and the option dictionary.
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &parent);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &title);
    Options options(args);
    options.addString("handle_token", token);
    options.addBool("modal", true);
    if (call.action == FileDialog::eChooseFolder)
        options.addBool("directory", true);
    if (!saving)
        options.addBool("multiple", false);
    if (saving && !call.proposedName.empty())
        options.addString("current_name", call.proposedName);
    if (!call.folder.empty())
        options.addBytes("current_folder", call.folder);
    if (!call.filters.empty()) {
        options.add("filters", "a(sa(us))", [&](DBusMessageIter& v) {
            DBusMessageIter list;
            dbus_message_iter_open_container(&v, DBUS_TYPE_ARRAY, "(sa(us))", &list);
            for (const tFilter& filter : call.filters)
                appendFilter(list, filter);
            dbus_message_iter_close_container(&v, &list);
        });
        // Writes one element of the list above a second time, so the preselected filter matches an
        // offered one exactly. The test for an empty list keeps the index in range.
        options.add("current_filter", "(sa(us))",
                    [&](DBusMessageIter& v) { appendFilter(v, call.filters[call.firstFilter]); });
    }
    options.close();
    return message;
}

// Predicts the object path on which the portal will answer, from the caller's unique name and the
// token. Name ":1.42" and token "abc" give "/org/freedesktop/portal/desktop/request/1_42/abc",
// since an object path may hold neither the colon nor the dot.
std::string requestPath(DBusConnection* connection, const std::string& token)
{
    std::string sender = dbus_bus_get_unique_name(connection) != nullptr ? dbus_bus_get_unique_name(connection) : "";
    if (!sender.empty() && sender[0] == ':')
        sender.erase(0, 1);
    for (char& c : sender)
        if (c == '.')
            c = '_';
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

bool listenTo(DBusConnection* connection, const std::string& path)
{
    const std::string rule = "type='signal',interface='" + std::string(kRequestInterface) +
                             "',member='Response',path='" + path + "'";
    DBusError error;
    dbus_error_init(&error);
    // With an error argument libdbus waits for the bus to confirm the rule, so the rule is in
    // force when this returns.
    dbus_bus_add_match(connection, rule.c_str(), &error);
    const bool listening = !dbus_error_is_set(&error);
    dbus_error_free(&error);
    return listening;
}

// The Response's results: the first of "uris" and the label of
// "current_filter".
void readResults(DBusMessageIter& dict, std::string& uri, std::string& filterLabel)
{
    // The type turns invalid after the last entry, which ends the loop. Unknown keys are skipped,
    // and a key with a value of an unexpected type leaves its output as it was.
    while (dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter entry, value;
        dbus_message_iter_recurse(&dict, &entry);
        const char* key = nullptr;
        if (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING) {
            dbus_message_iter_get_basic(&entry, &key);
            dbus_message_iter_next(&entry);
            dbus_message_iter_recurse(&entry, &value);
            const std::string name = key != nullptr ? key : "";
            if (name == "uris" && dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_ARRAY) {
                DBusMessageIter uris;
                dbus_message_iter_recurse(&value, &uris);
                // An empty array shows no string here, and uri stays empty. One URI is enough,
                // because open calls ask for a single file.
                if (dbus_message_iter_get_arg_type(&uris) == DBUS_TYPE_STRING) {
                    const char* first = nullptr;
                    dbus_message_iter_get_basic(&uris, &first);
                    uri = first != nullptr ? first : "";
                }
            } else if (name == "current_filter" && dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_STRUCT) {
                DBusMessageIter filter;
                dbus_message_iter_recurse(&value, &filter);
                // The label alone is taken; askPortal finds the filter again by comparing it with
                // the labels it sent.
                if (dbus_message_iter_get_arg_type(&filter) == DBUS_TYPE_STRING) {
                    const char* label = nullptr;
                    dbus_message_iter_get_basic(&filter, &label);
                    filterLabel = label != nullptr ? label : "";
                }
            }
        }
        dbus_message_iter_next(&dict);
    }
}

// Asks the portal; not reached when no portal took the request.
PortalFileChooser::tPortalAnswer askPortal(const tCall& call, const std::atomic<bool>& stop)
{
    // Up to the point where reached is set, each return means that no portal took the request, and
    // finish then turns to the skinned chooser.
    PortalFileChooser::tPortalAnswer result;
    const std::string address = PortalFileChooser::sessionBusAddress();
    if (address.empty())
        return result;
    Connection bus(address);
    if (bus.get() == nullptr)
        return result;
    const uint32_t version = portalVersion(bus);
    // A portal of version 2 is still asked for files, but not for folders.
    if (version == 0 || (call.action == FileDialog::eChooseFolder && version < kFolderVersion))
        return result;
    static std::atomic<uint32_t> s_uRequests{0};
    // The token becomes part of an object path, so it holds only letters, digits and an
    // underscore. The counter keeps the requests of this process apart.
    const std::string token = "korvane" + std::to_string(::getpid()) + "_" + std::to_string(++s_uRequests);
    std::string path = requestPath(bus.get(), token);
    // Must come before the call: a Response sent before the rule is in place would be lost, and
    // the loop below would wait for it until stopped.
    if (!listenTo(bus.get(), path))
        return result;
    MessageRef ask(makeChooserCall(call, token));
    MessageRef reply(ask.message != nullptr ? bus.call(ask.message) : nullptr);
    const char* handle = nullptr;
    if (reply.message == nullptr ||
        !dbus_message_get_args(reply.message, nullptr, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID))
        return result;
    // From here on the portal has the request. A later failure ends as a result that finish passes
    // to done, so the user does not meet a second chooser.
    result.reached = true;
    if (handle != nullptr && path != handle) {
        path = handle; // an older portal names the request its own way
        listenTo(bus.get(), path);
    }
    while (!stop.load()) {
        // This only moves data between the socket and the queue; the messages have to be popped
        // below, and more than one may have come in a round.
        if (!dbus_connection_read_write(bus.get(), kListenRoundMs))
            return result; // the bus went: cancelled
        while (DBusMessage* message = dbus_connection_pop_message(bus.get())) {
            const MessageRef held(message);
            // Other messages arrive here as well, for instance the bus's own signals to a new
            // connection. The path comparison picks out the answer to this very request.
            if (!dbus_message_is_signal(message, kRequestInterface, "Response") || dbus_message_get_path(message) == nullptr ||
                path != dbus_message_get_path(message))
                continue;
            DBusMessageIter it, dict;
            dbus_uint32_t response = 2;
            if (!dbus_message_iter_init(message, &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_UINT32)
                return result;
            dbus_message_iter_get_basic(&it, &response);
            std::string uri, filterLabel;
            if (dbus_message_iter_next(&it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_ARRAY) {
                dbus_message_iter_recurse(&it, &dict);
                readResults(dict, uri, filterLabel);
            }
            // Response 0 alone stands for a choice. A URI that is not a local file gives an empty
            // path, so chosen is true only together with a usable path.
            result.answer.path = response == 0 ? PortalFileChooser::pathOfFileURI(uri) : std::string();
            result.answer.chosen = !result.answer.path.empty();
            // The loop does not stop at a match: where two filters share a label, the entry of the
            // later one is reported.
            for (const tFilter& filter : call.filters)
                if (filter.label == filterLabel)
                    result.chosenEntry = filter.entry;
            // A portal may leave out the filter in its answer; the preselected one then counts as
            // chosen.
            if (filterLabel.empty() && !call.filters.empty())
                result.chosenEntry = call.filters[call.firstFilter].entry;
            return result;
        }
    }
    // Withdrawn: the portal takes its dialog away.
    MessageRef close(dbus_message_new_method_call(kPortalName, path.c_str(), kRequestInterface, "Close"));
    // No reply is awaited, as nobody will listen. Sending only queues the message; the destructor
    // of bus flushes the queue before it closes the connection.
    if (close.message != nullptr) {
        dbus_message_set_no_reply(close.message, TRUE);
        dbus_connection_send(bus.get(), close.message, nullptr);
    }
    return result;
}

} // namespace

// ---- the main thread's side

// The hidden window the parent owns: it goes with the parent, and the
// chooser is then withdrawn.
class ParentWatch : public PopupWindow {
public:
    explicit ParentWatch(std::function<void()> gone) : m_gone(std::move(gone)) {}
    bool onEvent(uint32_t event, EventData* data) override
    {
        if (event == eEvtWindowDestroyed && m_gone) {
            // Taken out before the call, so that the callback runs once at most. A moved-from
            // function has no guaranteed state, hence the explicit null.
            const std::function<void()> gone = std::move(m_gone);
            m_gone = nullptr;
            gone();
        }
        return PopupWindow::onEvent(event, data);
    }

private:
    std::function<void()> m_gone;
};

// Shared by the main thread and the chooser's thread. The lock guards finished and result, and
// stop is atomic; the other members belong to the main thread alone.
struct PortalFileChooser::tPending {
    FileChooser::tRequest request;
    FileChooser::tDone done;
    std::atomic<bool> stop{false};
    std::mutex lock;
    bool finished = false; // the thread's result is in
    tPortalAnswer result;
    // Must be joined before the last reference goes, because destroying a joinable std::thread
    // ends the program. finish and shutdown hold a reference of their own while they join.
    std::thread thread;
    std::unique_ptr<ParentWatch> watch;
};

PortalFileChooser::PortalFileChooser() = default;

PortalFileChooser::~PortalFileChooser() = default;

PortalFileChooser& PortalFileChooser::instance()
{
    static PortalFileChooser s_instance;
    return s_instance;
}

// Whether libdbus connects to the address without starting anything: a
// socket path or a TCP address ("autolaunch:" would start a bus).
bool isConnectable(const std::string& address)
{
    DBusAddressEntry** entries = nullptr;
    int count = 0;
    if (!dbus_parse_address(address.c_str(), &entries, &count, nullptr))
        return false;
    bool connectable = count > 0;
    for (int i = 0; i < count; ++i) {
        const std::string method = dbus_address_entry_get_method(entries[i]);
        // An address may list several entries, which libdbus tries in turn, so one unsuitable
        // entry rules out the whole: "unix:path=/a;autolaunch:" is refused.
        connectable = connectable && (method == "unix" || method == "tcp" || method == "nonce-tcp");
    }
    dbus_address_entries_free(entries);
    return connectable;
}

std::string PortalFileChooser::sessionBusAddress()
{
    // A variable that is set decides alone; if its address is not connectable the answer is empty,
    // without a look at the runtime directory.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && address[0] != '\0')
        return isConnectable(address) ? address : std::string();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/')
        return {};
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    // With XDG_RUNTIME_DIR at "/run/user/1000" the answer is "unix:path=/run/user/1000/bus",
    // provided that a socket exists there.
    return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) ? "unix:path=" + socket : std::string();
}

std::string PortalFileChooser::pathOfFileURI(const std::string& uri)
{
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0)
        return {};
    // "file:///a" or "file://localhost/a"
    size_t start = uri.find('/', scheme.size());
    if (start == std::string::npos)
        return {};
    const std::string host = uri.substr(scheme.size(), start - scheme.size());
    if (!host.empty() && host != "localhost")
        return {};
    std::string path;
    for (size_t i = start; i < uri.size(); ++i) {
        // Both digits must lie inside the string: a "%2" at the very end is copied as it stands,
        // as is a percent sign without two hexadecimal digits.
        const int hi = i + 2 < uri.size() ? std::isxdigit(static_cast<unsigned char>(uri[i + 1])) : 0;
        const int lo = i + 2 < uri.size() ? std::isxdigit(static_cast<unsigned char>(uri[i + 2])) : 0;
        if (uri[i] == '%' && hi && lo) {
            path += char(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    // An escape of %00 decodes to a NUL, at which system calls would cut the path short and name
    // another file.
    return path.find('\0') == std::string::npos ? path : std::string();
}

// The blocking form does not go through the portal at all; the skinned chooser serves it.
bool PortalFileChooser::run(const tRequest& request, tAnswer& answer)
{
    return FileChooserWindow::instance().run(request, answer);
}

// A withdrawn request still counts as open until its thread's event has been handled, so a new one
// is refused for that short time.
bool PortalFileChooser::isOpen() const { return m_pPending != nullptr || FileChooserWindow::instance().isOpen(); }

bool PortalFileChooser::open(const tRequest& request, tDone done)
{
    // On false, done has not been called and will not be.
    if (isOpen() || request.dialog == nullptr)
        return false;
    // No session bus to ask: the skinned chooser at once.
    if (sessionBusAddress().empty())
        return FileChooserWindow::instance().open(request, std::move(done));
    // The thread's end reaches the main thread through its loop (once per
    // loop: tests put loops of their own in place).
    static MainLoopPosix* s_pListening = nullptr;
    if (s_pListening != &MainLoopPosix::getMain()) {
        s_pListening = &MainLoopPosix::getMain();
        s_pListening->installHandler(kEventClass, kEventKind, [](const PlatformEventPosix&) {
            PortalFileChooser& chooser = instance();
            // An event of a request that shutdown has ended may still be in the queue. It finds
            // nothing pending, or a newer request whose thread is not finished, and finish returns
            // at once for that one.
            if (chooser.m_pPending != nullptr)
                chooser.finish(chooser.m_pPending); // a copy: finish lets go of the chooser's
            return true;
        });
    }
    auto pending = std::make_shared<tPending>();
    pending->request = request;
    pending->done = std::move(done);
    if (request.parent != nullptr && !request.parent->isNull()) {
        // The callback lives in the watch, which pending owns; a shared pointer here would close a
        // circle and keep pending alive for good.
        pending->watch = std::make_unique<ParentWatch>([weak = std::weak_ptr<tPending>(pending)] {
            // The parent went: nobody hears an answer any more.
            if (std::shared_ptr<tPending> gone = weak.lock()) {
                gone->done = nullptr;
                gone->stop.store(true);
            }
        });
        WindowBase::CreateData data;
        data.setParent(request.parent);
        // Without the watch the request still runs; it is just not withdrawn when the parent goes.
        if (!pending->watch->create(data))
            pending->watch.reset();
    }
    m_pPending = pending;
    // The capture calls makeCall here, on the main thread, so the dialog is asked for its patterns
    // before the thread starts. The thread's own reference keeps pending alive until its last
    // line.
    pending->thread = std::thread([pending, call = makeCall(request)] {
        // A request that fails on the way (memory, the bus) is one no portal
        // took: the skinned chooser stands in, and the thread still ends.
        tPortalAnswer result;
        GP::ThreadGuard("the portal file chooser").run([&] { result = askPortal(call, pending->stop); });
        {
            std::lock_guard<std::mutex> hold(pending->lock);
            pending->result = std::move(result);
            pending->finished = true;
        }
        // Posted only after finished is set: the other way round, finish could find the request
        // unfinished and return, and no second event would follow.
        MainLoopPosix::getMain().postEvent(PlatformEventPosix{kEventClass, kEventKind, {0, 0, 0}});
    });
    return true;
}

void PortalFileChooser::finish(std::shared_ptr<tPending> pending)
{
    {
        std::lock_guard<std::mutex> hold(pending->lock);
        if (!pending->finished)
            return;
    }
    // Posting the event was the thread's last step, so this wait is short.
    if (pending->thread.joinable())
        pending->thread.join();
    // Cleared before done runs, so that isOpen no longer reports this request and done may open
    // another chooser.
    m_pPending.reset();
    // Moved out before the watch is destroyed, because the watch's callback clears pending->done
    // and the answer would be lost.
    FileChooser::tDone done = std::move(pending->done);
    if (pending->watch != nullptr && !pending->watch->isNull())
        pending->watch->destroy();
    if (!done)
        return; // withdrawn
    // done is handed on without a move, since it is needed again when the skinned chooser refuses;
    // the caller then gets an empty answer instead of none.
    if (!pending->result.reached) {
        // No portal: the skinned chooser answers instead.
        if (!FileChooserWindow::instance().open(pending->request, done))
            done(FileChooser::tAnswer());
        return;
    }
    // The dialog learns the chosen type before done runs, so it is up to date when the caller
    // handles the answer; -1 stands for the all-files item. A cancelled request leaves the
    // dialog's type alone.
    if (pending->result.answer.chosen)
        pending->request.dialog->onTypeMenuChoice(pending->result.chosenEntry);
    done(pending->result.answer);
}

void PortalFileChooser::shutdown()
{
    PortalFileChooser& chooser = instance();
    // Moving the pointer out makes an event that the thread still posts find nothing to finish.
    const std::shared_ptr<tPending> pending = std::move(chooser.m_pPending);
    if (pending == nullptr)
        return;
    // The caller of open hears nothing more. The stop flag has to be set before the join, or the
    // join would last until the user answered the portal's dialog.
    pending->done = nullptr;
    pending->stop.store(true);
    if (pending->thread.joinable())
        pending->thread.join();
    if (pending->watch != nullptr && !pending->watch->isNull())
        pending->watch->destroy();
}

} // namespace QZ::UIA::DETAIL
