#include "tests/support/XServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace xtest {

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> Own(T* reply)
{
    return Reply<T>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* conn, const char* name)
{
    auto reply = Own(xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t RootOf(xcb_connection_t* conn)
{
    const xcb_setup_t* setup = xcb_get_setup(conn);
    return xcb_setup_roots_iterator(setup).data->root;
}

bool HasProperty(xcb_connection_t* conn, xcb_window_t window, xcb_atom_t property)
{
    auto reply = Own(xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
    return reply && reply->type != XCB_ATOM_NONE;
}

} // namespace

bool WaitForWindowManager(int timeoutMs)
{
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn)) {
        xcb_disconnect(conn);
        return false;
    }
    const xcb_window_t root = RootOf(conn);
    const xcb_atom_t check = Atom(conn, "_NET_SUPPORTING_WM_CHECK");
    QElapsedTimer clock;
    clock.start();
    bool running = false;
    while (!(running = HasProperty(conn, root, check)) && clock.elapsed() < timeoutMs)
        QThread::msleep(50);
    xcb_disconnect(conn);
    return running;
}

XServer::XServer() : m_conn(xcb_connect(nullptr, nullptr))
{
    if (!xcb_connection_has_error(m_conn))
        m_root = RootOf(m_conn);
}

XServer::~XServer() { xcb_disconnect(m_conn); }

uint32_t XServer::FrameWindow(uint32_t window) const
{
    // The ancestor just below the root: the manager's frame, or the window
    // itself when nothing frames it.
    xcb_window_t current = window;
    for (int depth = 0; depth < 16; ++depth) {
        auto tree = Own(xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, current), nullptr));
        if (!tree || tree->parent == m_root || tree->parent == XCB_WINDOW_NONE)
            return current;
        current = tree->parent;
    }
    return current;
}

QRect XServer::Frame(const QWidget* window) const
{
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
    return above >= 0 && below >= 0 && above > below;
}

uint32_t XServer::TransientFor(const QWidget* window) const
{
    auto reply = Own(xcb_get_property_reply(
        m_conn, xcb_get_property(m_conn, 0, uint32_t(window->winId()), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

bool XServer::HasIcon(const QWidget* window) const
{
    return HasProperty(m_conn, uint32_t(window->winId()), Atom(m_conn, "_NET_WM_ICON"));
}

QRect XServer::Screen() const
{
    auto geometry = Own(xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, m_root), nullptr));
    return geometry ? QRect(0, 0, geometry->width, geometry->height) : QRect();
}

void XServer::Click(QPoint at)
{
    xcb_test_fake_input(m_conn, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(at.x()), int16_t(at.y()), 0);
    xcb_test_fake_input(m_conn, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_test_fake_input(m_conn, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_flush(m_conn);
    Settle();
}

std::vector<int> XServer::Snapshot() const
{
    // The stacking order and every top window's geometry and mapping.
    std::vector<int> state;
    auto tree = Own(xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_root), nullptr));
    if (!tree)
        return state;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        state.push_back(int(children[i]));
        auto geometry = Own(xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, children[i]), nullptr));
        auto attributes =
            Own(xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, children[i]), nullptr));
        if (geometry)
            state.insert(state.end(), {geometry->x, geometry->y, geometry->width, geometry->height});
        if (attributes)
            state.push_back(attributes->map_state);
    }
    return state;
}

void XServer::Settle(int timeoutMs)
{
    constexpr int kStillMs = 150;
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer still;
    still.start();
    std::vector<int> last = Snapshot();
    while (clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
        std::vector<int> now = Snapshot();
        if (now != last) {
            last = std::move(now);
            still.restart();
        } else if (still.elapsed() >= kStillMs) {
            return;
        }
    }
}

} // namespace xtest
