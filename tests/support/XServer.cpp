/*
 * Reads what the X server holds about a test program's top-level windows, on an xcb connection of
 * its own, and acts on the window manager through fake input and client messages. Each query sends
 * a request, blocks on its reply and hands the malloc'd reply to Own, so it is freed on every
 * return path. XServer's methods find a widget's frame by climbing the window tree to the root's
 * child, then read geometry, stacking, properties and map state. Click, PressKeys and RequestClose
 * end with SyncWithWindowManager, whose probe window lets them return only once the manager has
 * caught up. Every wait takes its time from one per-test clock, which WaitDeadlineMs shares with
 * the header's WaitFor templates.
 */
#include "tests/support/XServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace xtest {

namespace {

// xcb allocates its replies with malloc, so a Reply frees them with std::free.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> Own(T* reply)
{
    // A failed request yields a null reply and so an empty Reply, which every caller tests before
    // use.
    return Reply<T>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* conn, const char* name)
{
    // With only_if_exists 0 the server creates the atom when it is new, so XCB_ATOM_NONE comes
    // back only when the reply itself fails.
    auto reply = Own(xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t RootOf(xcb_connection_t* conn)
{
    const xcb_setup_t* setup = xcb_get_setup(conn);
    // The first screen in the setup's list gives the root that all the queries and fake input use.
    return xcb_setup_roots_iterator(setup).data->root;
}

bool HasProperty(xcb_connection_t* conn, xcb_window_t window, xcb_atom_t property)
{
    // Asks for at most one 32-bit unit of any type, because only the reply's type matters: a
    // missing property replies with type NONE.
    auto reply = Own(xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
    return reply && reply->type != XCB_ATOM_NONE;
}

using Property = Reply<xcb_get_property_reply_t>;

Property GetProperty(xcb_connection_t* conn, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                     uint32_t longs)
{
    // longs counts 32-bit units, so the reply holds at most 4 * longs bytes; a delete flag of 0
    // leaves the property in place.
    return Own(xcb_get_property_reply(conn, xcb_get_property(conn, 0, window, property, type, 0, longs), nullptr));
}

// The 32-bit values of a property (none when it is missing or of another type).
std::vector<uint32_t> Values32(const Property& reply)
{
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so 32-bit values are a quarter of it: 3 atoms give 12 bytes
    // and a vector of 3.
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

} // namespace

namespace {

// A function-local static, so every wait in the process shares one clock, and it stays invalid
// until something starts it.
QElapsedTimer& TestClock()
{
    static QElapsedTimer clock;
    return clock;
}

} // namespace

void StartTestClock()
{
    TestClock().start();
}

// With kDeadlineMs at 15000, a test with 40000 ms of waiting left gets 15000 and one with 4000
// left gets 4000. Once the time is spent, a negative remainder clamps to 0, so the wait reads once
// and reports.
int WaitDeadlineMs()
{
    // A wait that comes before StartTestClock starts the clock here, so elapsed() is never read
    // from a timer that was never started.
    if (!TestClock().isValid())
        StartTestClock();
    const qint64 left = kTestWaitingMs - TestClock().elapsed();
    return int(std::clamp<qint64>(left, 0, kDeadlineMs));
}

void PauseBetweenReadings()
{
    // Lets this process's widgets handle their events for up to 20 ms, so they can answer the
    // manager between readings, then sleeps briefly rather than spin.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
}

// Uses a short-lived connection of its own, since it runs before any XServer exists, and polls the
// root every 50 ms for the check property that an EWMH manager sets there.
bool WaitForWindowManager(int timeoutMs)
{
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn)) {
        // A connection in error must still be disconnected to release it.
        xcb_disconnect(conn);
        return false;
    }
    const xcb_window_t root = RootOf(conn);
    const xcb_atom_t check = Atom(conn, "_NET_SUPPORTING_WM_CHECK");
    QElapsedTimer clock;
    clock.start();
    bool running = false;
    // The result is taken from the last reading, not from the timer, so a property that appears on
    // the final poll still counts.
    while (!(running = HasProperty(conn, root, check)) && clock.elapsed() < timeoutMs)
        QThread::msleep(50);
    xcb_disconnect(conn);
    return running;
}

// If the connection fails, m_root stays 0, and every later query gets a null reply and returns its
// empty result.
XServer::XServer() : m_conn(xcb_connect(nullptr, nullptr))
{
    if (!xcb_connection_has_error(m_conn))
        m_root = RootOf(m_conn);
}

// Disconnects even a connection that failed to open, as xcb requires.
XServer::~XServer() { xcb_disconnect(m_conn); }

uint32_t XServer::FrameWindow(uint32_t window) const
{
    // The ancestor just below the root: the manager's frame, or the window
    // itself when nothing frames it.
    xcb_window_t current = window;
    // The climb stops after 16 levels, so a tree that never reaches the root cannot loop forever;
    // it then returns the last window reached.
    for (int depth = 0; depth < 16; ++depth) {
        auto tree = Own(xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, current), nullptr));
        // A failed query also returns the window reached so far.
        if (!tree || tree->parent == m_root || tree->parent == XCB_WINDOW_NONE)
            return current;
        current = tree->parent;
    }
    return current;
}

QRect XServer::Frame(const QWidget* window) const
{
    // The frame's x and y are relative to its parent, the root, and so are already screen
    // coordinates. Width and height leave out the border, which is added on both sides: x 100, y
    // 50, 200 by 150 with border 1 gives QRect(100, 50, 202, 152).
    const xcb_window_t frame = FrameWindow(uint32_t(window->winId()));
    auto geometry = Own(xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, frame), nullptr));
    if (!geometry)
        return {};
    const int border = geometry->border_width;
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
}

QRect XServer::Client(const QWidget* window) const
{
    const xcb_window_t id = uint32_t(window->winId());
    auto geometry = Own(xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, id), nullptr));
    // Translating the client's (0, 0) to the root gives its screen position however deeply the
    // frame nests it, which its own geometry x and y, relative to its parent, would not.
    auto origin = Own(xcb_translate_coordinates_reply(m_conn, xcb_translate_coordinates(m_conn, id, m_root, 0, 0),
                                                      nullptr));
    if (!geometry || !origin)
        return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

int XServer::StackPosition(uint32_t frame) const
{
    // The root's children come bottom first.
    auto tree = Own(xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_root), nullptr));
    // Returns -1 when the query fails or the window is not a direct child of the root.
    if (!tree)
        return -1;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (children[i] == frame)
            return i;
    return -1;
}

bool XServer::IsAbove(const QWidget* a, const QWidget* b) const
{
    const int above = StackPosition(FrameWindow(uint32_t(a->winId())));
    const int below = StackPosition(FrameWindow(uint32_t(b->winId())));
    // Positions 7 and 3 give true. A missing position (-1) gives false, so a window that cannot be
    // found never counts as above.
    return above >= 0 && below >= 0 && above > below;
}

uint32_t XServer::TransientFor(const QWidget* window) const
{
    // Reads one 32-bit unit of type WINDOW; a property of any other type comes back without a
    // value and gives 0.
    auto reply = Own(xcb_get_property_reply(
        m_conn, xcb_get_property(m_conn, 0, uint32_t(window->winId()), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    // Fewer than 4 bytes means no window id was stored.
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

bool XServer::HasIcon(const QWidget* window) const
{
    // Checks only that the property is there; its pixels are never read.
    return HasProperty(m_conn, uint32_t(window->winId()), Atom(m_conn, "_NET_WM_ICON"));
}

QRect XServer::Screen() const
{
    auto geometry = Own(xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, m_root), nullptr));
    // The root's size from the origin: a 1920 by 1080 root gives QRect(0, 0, 1920, 1080).
    return geometry ? QRect(0, 0, geometry->width, geometry->height) : QRect();
}

std::vector<std::string> XServer::AtomNames(uint32_t window, const char* property) const
{
    std::vector<std::string> names;
    // Reads at most 64 atoms, so any beyond that are left out. Each name costs its own round trip,
    // and an atom whose name cannot be read is skipped, so the list can be shorter than the
    // property.
    for (uint32_t atom : Values32(GetProperty(m_conn, window, Atom(m_conn, property), XCB_ATOM_ATOM, 64))) {
        auto name = Own(xcb_get_atom_name_reply(m_conn, xcb_get_atom_name(m_conn, atom), nullptr));
        if (name)
            names.emplace_back(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
    }
    return names;
}

std::vector<std::string> XServer::WindowTypes(const QWidget* window) const
{
    return AtomNames(uint32_t(window->winId()), "_NET_WM_WINDOW_TYPE");
}

std::vector<std::string> XServer::AllowedActions(const QWidget* window) const
{
    return AtomNames(uint32_t(window->winId()), "_NET_WM_ALLOWED_ACTIONS");
}

MotifHints XServer::Motif(const QWidget* window) const
{
    const xcb_atom_t atom = Atom(m_conn, "_MOTIF_WM_HINTS");
    // The property's type is the hint atom itself. Up to five units are read, but only flags,
    // functions and decorations are kept, and fewer than three leave present false.
    const std::vector<uint32_t> values = Values32(GetProperty(m_conn, uint32_t(window->winId()), atom, atom, 5));
    MotifHints hints;
    if (values.size() < 3)
        return hints;
    hints.present = true;
    hints.flags = values[0];
    hints.functions = values[1];
    hints.decorations = values[2];
    return hints;
}

QMargins XServer::FrameExtents(const QWidget* window) const
{
    const std::vector<uint32_t> values = Values32(
        GetProperty(m_conn, uint32_t(window->winId()), Atom(m_conn, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4));
    if (values.size() < 4)
        return {};
    // left, right, top, bottom
    return QMargins(int(values[0]), int(values[2]), int(values[1]), int(values[3]));
}

WmState XServer::State(const QWidget* window) const
{
    const xcb_atom_t atom = Atom(m_conn, "WM_STATE");
    const std::vector<uint32_t> values = Values32(GetProperty(m_conn, uint32_t(window->winId()), atom, atom, 2));
    if (values.empty())
        return WmState::None;
    // The property's type is WM_STATE itself; its first value is the state. A value without an
    // enumerator keeps its number, which PrintTo shows as "state N".
    return WmState(int(values[0]));
}

bool XServer::IsViewable(const QWidget* window) const
{
    // The client and its frame must both be viewable. When nothing frames the window, FrameWindow
    // returns the window itself, which is then checked twice.
    for (uint32_t id : {uint32_t(window->winId()), FrameWindow(uint32_t(window->winId()))}) {
        auto attributes = Own(xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, id), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return false;
    }
    return true;
}

std::vector<QRect> XServer::TitleBarButtons(const QWidget* window) const
{
    const xcb_window_t frame = FrameWindow(uint32_t(window->winId()));
    const QRect client = Client(window);
    std::vector<QRect> buttons;
    // The frame's windows, a few levels down, that are mapped, square and
    // wholly above the client area.
    std::vector<xcb_window_t> level{frame};
    // A breadth-first walk of up to four levels under the frame. Unmapped windows and the client
    // itself are neither kept nor descended into, while mapped windows are descended into even
    // when they are not buttons.
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t parent : level) {
            auto tree = Own(xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, parent), nullptr));
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                const xcb_window_t child = children[i];
                if (child == uint32_t(window->winId()))
                    continue;
                auto attributes =
                    Own(xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, child), nullptr));
                if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                    continue;
                next.push_back(child);
                auto geometry = Own(xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, child), nullptr));
                auto origin = Own(xcb_translate_coordinates_reply(
                    m_conn, xcb_translate_coordinates(m_conn, child, m_root, 0, 0), nullptr));
                // Buttons are square and at least 4 pixels wide, which leaves out thin borders and
                // edges.
                if (!geometry || !origin || geometry->width != geometry->height || geometry->width < 4)
                    continue;
                const QRect r(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
                // Kept only when it lies wholly above the client's top edge, so windows beside or
                // over the client area are excluded.
                if (r.bottom() < client.top())
                    buttons.push_back(r);
            }
        }
        level = std::move(next);
    }
    // Sorted left to right by x; std::sort leaves the order of equal x unspecified.
    std::sort(buttons.begin(), buttons.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    return buttons;
}

void XServer::Click(QPoint at)
{
    // Moves the pointer to absolute root coordinates, then presses and releases button 1 wherever
    // the pointer now is; nothing is sent until the flush.
    xcb_test_fake_input(m_conn, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(at.x()), int16_t(at.y()), 0);
    xcb_test_fake_input(m_conn, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_test_fake_input(m_conn, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_flush(m_conn);
    // A failed sync adds a non-fatal failure and the test goes on.
    EXPECT_TRUE(SyncWithWindowManager()) << "the window manager did not answer after a click";
}

uint8_t XServer::KeyCode(uint32_t keysym) const
{
    const xcb_setup_t* setup = xcb_get_setup(m_conn);
    const int first = setup->min_keycode, last = setup->max_keycode;
    auto mapping = Own(xcb_get_keyboard_mapping_reply(
        m_conn, xcb_get_keyboard_mapping(m_conn, uint8_t(first), uint8_t(last - first + 1)), nullptr));
    if (!mapping)
        return 0;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    // With first 8 and perCode 7, code 10 covers entries 14 to 20. The lowest code that gives the
    // keysym in any column, shifted or not, wins.
    for (int code = first; code <= last; ++code)
        for (int i = 0; i < perCode; ++i)
            if (symbols[(code - first) * perCode + i] == keysym)
                return uint8_t(code);
    return 0;
}

void XServer::PressKeys(const std::vector<uint32_t>& keysyms)
{
    std::vector<uint8_t> codes;
    for (uint32_t keysym : keysyms) {
        codes.push_back(KeyCode(keysym));
        // A keysym that no key gives records a failure but does not stop the presses.
        EXPECT_NE(codes.back(), 0) << "no key gives keysym " << std::hex << keysym;
    }
    for (uint8_t code : codes)
        xcb_test_fake_input(m_conn, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    // Releases in reverse, so with Control_L then Tab the order is press Control_L, press Tab,
    // release Tab, release Control_L, and the modifier is held throughout.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        xcb_test_fake_input(m_conn, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_flush(m_conn);
    EXPECT_TRUE(SyncWithWindowManager()) << "the window manager did not answer after the keys";
}

void XServer::RequestClose(const QWidget* window)
{
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = uint32_t(window->winId());
    request.type = Atom(m_conn, "_NET_CLOSE_WINDOW");
    request.data.data32[0] = XCB_CURRENT_TIME;
    request.data.data32[1] = 2;   // from a pager or a task bar: the user's own request
    xcb_send_event(m_conn, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(m_conn);
    EXPECT_TRUE(SyncWithWindowManager()) << "the window manager did not answer after a close request";
}

bool XServer::SyncWithWindowManager()
{
    // The manager answers a request for the frame extents of a window it
    // does not manage by setting them on it; it handles what it receives in
    // order, so once they are set, it has handled everything before.
    const xcb_window_t probe = xcb_generate_id(m_conn);
    // The probe is a 1 by 1 window off the screen that is never mapped, so the manager does not
    // manage it. It is created before the message, and both are flushed in order, so the message
    // names a window that exists.
    xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, probe, m_root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = probe;
    request.type = Atom(m_conn, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(m_conn, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(m_conn);
    const xcb_atom_t extents = Atom(m_conn, "_NET_FRAME_EXTENTS");
    // The deadline comes from the test's shared clock, so a sync late in a test may get less than
    // kDeadlineMs.
    const int timeoutMs = WaitDeadlineMs();
    QElapsedTimer clock;
    clock.start();
    bool answered = false;
    // Each poll pauses through PauseBetweenReadings, so the program's own events keep flowing
    // while it waits.
    while (!(answered = HasProperty(m_conn, probe, extents)) && clock.elapsed() < timeoutMs)
        PauseBetweenReadings();
    // The probe is destroyed whether or not the manager answered, so probes do not pile up across
    // syncs.
    xcb_destroy_window(m_conn, probe);
    xcb_flush(m_conn);
    return answered;
}

namespace {

bool Contains(const std::vector<std::string>& names, const char* name)
{
    // An exact, case-sensitive match of the whole name.
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

void ExpectCentredDialog(const XServer& x, const QWidget* dialog, const QWidget* owner, const std::string& what)
{
    // QRect::center rounds down: a 1920 by 1080 screen gives (959, 539), and the frame's centre
    // may be off by 1 on each axis.
    const QPoint centre = x.Screen().center();
    EXPECT_TRUE(WaitFor(
        "centred on the screen",
        [&] {
            const QPoint at = x.Frame(dialog).center();
            return std::abs(at.x() - centre.x()) <= 1 && std::abs(at.y() - centre.y()) <= 1;
        },
        [&] { return x.Frame(dialog); }))
        << what;
    EXPECT_TRUE(WaitFor("an icon", [&] { return x.HasIcon(dialog); })) << what;
    if (!owner)
        return;
    EXPECT_TRUE(WaitFor("above its owner", [&] { return x.IsAbove(dialog, owner); })) << what;
    // The owner's id is read again each time through winId and compared with the stored property.
    EXPECT_TRUE(WaitForEqual([&] { return x.TransientFor(dialog); }, uint32_t(owner->winId()))) << what;
}

void ExpectPanel(const XServer& x, const QWidget* panel, const QWidget* owner, bool titleBar, const std::string& what)
{
    EXPECT_TRUE(WaitForEqual([&] { return x.TransientFor(panel); }, uint32_t(owner->winId()))) << what;
    const auto types = [&] { return x.WindowTypes(panel); };
    EXPECT_TRUE(WaitFor(
        "a toolbar, then a utility window",
        [&] {
            const std::vector<std::string> t = types();
            // The toolbar type must come first, with the utility type anywhere after it, so that
            // managers taking the first type they know see the toolbar.
            return !t.empty() && t.front() == "_NET_WM_WINDOW_TYPE_TOOLBAR" && Contains(t, "_NET_WM_WINDOW_TYPE_UTILITY");
        },
        types))
        << what;
    const auto motif = [&] {
        const MotifHints m = x.Motif(panel);
        return std::vector<uint32_t>{m.flags, m.functions, m.decorations};
    };
    if (titleBar) {
        // Functions given: moving (and resizing, which the fixed size
        // forbids anyway), none of minimising, maximising or closing.
        EXPECT_TRUE(WaitFor(
            "Motif functions without minimise, maximise or close",
            [&] {
                const MotifHints m = x.Motif(panel);
                // Under the Motif convention, the All bit turns the listed functions into
                // exclusions, so it must be clear for Move alone to mean "only move".
                return m.present && (m.flags & kMwmHintsFunctions) && (m.functions & kMwmFuncMove) &&
                       !(m.functions & (kMwmFuncAll | kMwmFuncMinimize | kMwmFuncMaximize | kMwmFuncClose));
            },
            motif))
            << what;
    } else {
        EXPECT_TRUE(WaitFor(
            "Motif decorations: none",
            [&] {
                const MotifHints m = x.Motif(panel);
                // Decorations announced by the flag and equal to 0 means no decoration at all, the
                // title bar included.
                return m.present && (m.flags & kMwmHintsDecorations) && m.decorations == 0;
            },
            motif))
            << what;
    }
    // The manager sets the allowed actions once it has taken the window on.
    const auto actions = [&] { return x.AllowedActions(panel); };
    EXPECT_TRUE(WaitFor(
        "allowed actions with moving, without minimising, maximising or resizing",
        [&] {
            const std::vector<std::string> a = actions();
            // Close is not checked here; only move must be present and minimise, resize and both
            // maximise actions absent.
            return Contains(a, "_NET_WM_ACTION_MOVE") && !Contains(a, "_NET_WM_ACTION_MINIMIZE") &&
                   !Contains(a, "_NET_WM_ACTION_RESIZE") &&
                   !Contains(a, "_NET_WM_ACTION_MAXIMIZE_HORZ") && !Contains(a, "_NET_WM_ACTION_MAXIMIZE_VERT");
        },
        actions))
        << what;
}

} // namespace xtest
