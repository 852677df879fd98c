// SPDX-License-Identifier: GPL-3.0-or-later
#include "announcedframe.h"

#include "windowframe.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include <xcb/xcb.h>

namespace platform {
namespace {

// How long the window manager may take to answer: one round trip through it.
constexpr std::chrono::milliseconds AnswerWait{30};
// True from the moment the request is being made. It is taken back when the request can't be sent,
// and announcedFrameExtent() waits for an answer only while it is true.
constexpr const char* AskedProperty = "velmarinFrameAsked";
// The extent in Qt's device-independent pixels: 4 x 62 device pixels at a ratio of 2 are kept as 2
// x 31.
constexpr const char* ExtentProperty = "velmarinFrameExtent";

// Null before the application object exists and when Qt runs on a platform other than X11. The
// connection belongs to Qt, so it is not closed here.
xcb_connection_t* x11Connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                              : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Waits for the reply to a request already sent. Taking the cookie rather than the name lets a
// caller send several requests before it waits for the first. xcb allocates replies with malloc,
// hence std::free.
xcb_atom_t atom(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 0 (only_if_exists) makes the server create a missing atom, so getting one back doesn't show
// that the window manager knows the name.
xcb_intern_atom_cookie_t askAtom(xcb_connection_t* connection, const char* name)
{
    return xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
}

// The root comes from the window's own geometry reply, so it is that of the screen the window is
// on.
xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window)
{
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
        &std::free);
    return geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
}

// Whether `list`, an ATOM list on `window`, holds `wanted`.
bool listHolds(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t list,
               xcb_atom_t wanted)
{
    // The length is counted in 32-bit units, so up to 4096 atoms are read.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, list, XCB_ATOM_ATOM, 0, 4096),
            nullptr),
        &std::free);
    // A property that is not set answers with format 0.
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 16 bytes are 4 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == wanted)
            return true;
    }
    return false;
}

// _NET_FRAME_EXTENTS of `window` (left, right, top, bottom), if set.
std::optional<QSize> frameExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t extents)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
            nullptr),
        &std::free);
    // Four 32-bit sides make 16 bytes. Anything else, a property not yet set included, counts as
    // no answer, and the caller may read again.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // Sides of 1, 1, 30 and 1 give 2 x 31.
    return QSize(int(sides[0] + sides[1]), int(sides[2] + sides[3]));
}

} // namespace

void askForFrameExtent(QWidget* window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || window->property(AskedProperty).toBool())
        return;
    window->setProperty(AskedProperty, true);
    const auto id = xcb_window_t(window->winId());
    // Both names are sent before either reply is awaited, which saves a round trip.
    const xcb_intern_atom_cookie_t supportedCookie = askAtom(connection, "_NET_SUPPORTED");
    const xcb_intern_atom_cookie_t requestCookie =
        askAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t supported = atom(connection, supportedCookie);
    const xcb_atom_t request = atom(connection, requestCookie);
    const xcb_window_t root = rootOf(connection, id);
    // The window manager lists what it supports on the root window. Clearing the mark lets a later
    // call ask again, and spares announcedFrameExtent() a wait for an answer that can't come.
    if (supported == XCB_ATOM_NONE || request == XCB_ATOM_NONE || root == XCB_WINDOW_NONE ||
        !listHolds(connection, root, supported, request)) {
        window->setProperty(AskedProperty, false);
        return;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    // The event goes to the root, with the masks a window manager listens with there;
    // message.window tells it which window is meant.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // xcb buffers requests, so without the flush this one could stay unsent while the program goes
    // on.
    xcb_flush(connection);
}

QSize announcedFrameExtent(QWidget* window)
{
    const QVariant known = window->property(ExtentProperty);
    if (known.isValid())
        return known.toSize();
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window->property(AskedProperty).toBool())
        return {};
    // The window manager sets its answer as this property on the window itself.
    const xcb_atom_t extents = atom(connection, askAtom(connection, "_NET_FRAME_EXTENTS"));
    const auto id = xcb_window_t(window->winId());
    const auto until = std::chrono::steady_clock::now() + AnswerWait;
    std::optional<QSize> extent = frameExtents(connection, id, extents);
    // The first read comes before the loop, so an answer already in costs no sleep. Otherwise the
    // property is read about every half millisecond until AnswerWait has passed, with the calling
    // thread blocked.
    while (!extent && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        extent = frameExtents(connection, id, extents);
    }
    // Device pixels, as the window manager counts them.
    const QSize pixels = (QSizeF(extent.value_or(QSize())) / window->devicePixelRatioF()).toSize();
    // Kept whether or not an answer came, so a window is waited for at most once.
    window->setProperty(ExtentProperty, pixels);
    return pixels;
}

QSize expectedFrameExtent(QWidget* window)
{
    // isNull() holds only when width and height are both 0, so a frame with a title bar alone
    // still counts as framed.
    const QSize framed = frameExtent(window);
    return framed.isNull() ? announcedFrameExtent(window) : framed;
}

} // namespace platform
