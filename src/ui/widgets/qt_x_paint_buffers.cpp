#include "ui/widgets/qt_x_paint_buffers.h"

#include <QRect>
#include <QtGlobal>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <utility>
#include <vector>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcbext.h>

#include "platform/process_state.h"

namespace zoral::ui {

namespace {

// Whether the program's windows can be painted into buffers of its own on the X server it is
// connected to, and whether those are shared with it: asked with the first window.
struct ServerPixels {
    bool asked = false;
    // The windows' depth, when their pixels are 32 bits in the machine's order; none otherwise.
    std::optional<std::uint8_t> depth;
    bool sharesMemory = false;
};

template <class Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// The depth of the window when a pixel of it is 32 bits in the machine's byte order, in which the
// toolkit paints its images; none for any other.
std::optional<std::uint8_t> paintableDepth(xcb_connection_t* connection, xcb_window_t window) {
    const ReplyPointer<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
        &std::free);
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32))
        return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool machineOrder = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) ==
                              (std::endian::native == std::endian::little);
    if (!machineOrder)
        return std::nullopt;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem != 0;
         xcb_format_next(&format)) {
        if (format.data->depth == geometry->depth)
            return format.data->bits_per_pixel == 32 ? std::optional(geometry->depth)
                                                     : std::nullopt;
    }
    return std::nullopt;
}

// A segment of memory shared with the server: attached by the program and by the server, and
// already marked to go when both let go of it, so that nothing is left behind by a program that
// ends without letting go.
struct Segment {
    int id = -1;
    unsigned char* memory = nullptr;
    xcb_shm_seg_t seg = 0;
};

std::optional<Segment> share(xcb_connection_t* connection, std::size_t bytes, bool checked) {
    Segment segment;
    segment.id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment.id < 0)
        return std::nullopt;
    void* memory = shmat(segment.id, nullptr, 0);
    shmctl(segment.id, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void*>(-1))
        return std::nullopt;
    segment.memory = static_cast<unsigned char*>(memory);
    segment.seg = xcb_generate_id(connection);
    const auto id = static_cast<std::uint32_t>(segment.id);
    if (!checked) {
        xcb_shm_attach(connection, segment.seg, id, 0);
        return segment;
    }
    // A server on another machine, or one that may not read the program's memory, refuses.
    if (xcb_generic_error_t* error =
            xcb_request_check(connection, xcb_shm_attach_checked(connection, segment.seg, id, 0))) {
        std::free(error);
        shmdt(segment.memory);
        return std::nullopt;
    }
    return segment;
}

void letGo(xcb_connection_t* connection, const Segment& segment) {
    xcb_shm_detach(connection, segment.seg);
    shmdt(segment.memory);
}

bool serverSharesMemory(xcb_connection_t* connection) {
    if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        return false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (extension == nullptr || extension->present == 0)
        return false;
    const std::optional<Segment> probe = share(connection, 4096, /*checked=*/true);
    if (!probe)
        return false;
    letGo(connection, *probe);
    return true;
}

// What a pixel of the program's paint takes.
constexpr int pixelBytes = 4;

}  // namespace

struct XPaintBuffers::Buffer {
    // The buffer's size in pixels: it holds any paint up to it.
    QSize size;
    // Shared with the server; none when its pixels go as images.
    std::optional<Segment> segment;
    // Its pixels when they go as images.
    QImage own;
    // The last paint into it.
    QImage image;
    // The question sent behind its last show, until its answer comes.
    std::optional<unsigned> fence;
    std::uint64_t shownAt = 0;
};

std::unique_ptr<XPaintBuffers> XPaintBuffers::forWindow(xcb_connection_t* connection,
                                                        xcb_window_t window) {
    ServerPixels& server = platform::processPart<ServerPixels>();
    if (!server.asked) {
        server.asked = true;
        server.depth = paintableDepth(connection, window);
        server.sharesMemory = server.depth && serverSharesMemory(connection);
    }
    if (!server.depth)
        return nullptr;
    return std::make_unique<XPaintBuffers>(connection, window, *server.depth, server.sharesMemory);
}

XPaintBuffers::XPaintBuffers(xcb_connection_t* connection, xcb_window_t window, std::uint8_t depth,
                             bool sharesMemory)
    : connection_(connection),
      window_(window),
      depth_(depth),
      sharesMemory_(sharesMemory),
      context_(xcb_generate_id(connection)) {
    // Nothing but the copy: no exposures reported for it.
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection_, context_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

XPaintBuffers::~XPaintBuffers() {
    for (const auto& buffer : buffers_)
        release(*buffer);
    xcb_free_gc(connection_, context_);
    xcb_flush(connection_);
}

bool XPaintBuffers::answered(Buffer& buffer) {
    if (!buffer.fence)
        return true;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(connection_, *buffer.fence, &reply, &error) == 0)
        return false;
    std::free(reply);
    std::free(error);
    buffer.fence.reset();
    return true;
}

bool XPaintBuffers::isFree(Buffer& buffer) {
    // Pixels sent as an image were copied into the connection, but the connection holds only so
    // much that the server has not read: they wait for their answer too.
    return answered(buffer);
}

bool XPaintBuffers::hasRoom() {
    return static_cast<int>(buffers_.size()) < mostBuffers ||
           std::ranges::any_of(buffers_, [this](const auto& buffer) { return isFree(*buffer); });
}

XPaintBuffers::Buffer& XPaintBuffers::freeBuffer(QSize pixels) {
    // One that holds the size, else one to grow, else a new one, else the oldest shown, once the
    // server has taken it.
    Buffer* chosen = nullptr;
    for (const auto& buffer : buffers_) {
        if (!isFree(*buffer))
            continue;
        const bool holds =
            buffer->size.width() >= pixels.width() && buffer->size.height() >= pixels.height();
        if (chosen == nullptr || holds)
            chosen = buffer.get();
        if (holds)
            break;
    }
    if (chosen == nullptr && static_cast<int>(buffers_.size()) < mostBuffers)
        chosen = buffers_.emplace_back(std::make_unique<Buffer>()).get();
    if (chosen == nullptr) {
        chosen =
            std::min_element(buffers_.begin(), buffers_.end(), [](const auto& a, const auto& b) {
                return a->shownAt < b->shownAt;
            })->get();
        std::free(xcb_wait_for_reply(connection_, *chosen->fence, nullptr));
        chosen->fence.reset();
    }
    if (chosen->size.width() < pixels.width() || chosen->size.height() < pixels.height())
        allocate(*chosen, pixels);
    return *chosen;
}

void XPaintBuffers::allocate(Buffer& buffer, QSize pixels) {
    // Grown by whole steps and never shrunk: each new size is new memory, which the server
    // attaches too.
    constexpr int step = 256;
    const auto grown = [](int needed, int had) {
        return std::max(had, (needed + step - 1) / step * step);
    };
    const QSize size(grown(pixels.width(), buffer.size.width()),
                     grown(pixels.height(), buffer.size.height()));
    release(buffer);
    buffer.image = QImage();
    buffer.size = size;
    if (sharesMemory_) {
        buffer.segment =
            share(connection_, static_cast<std::size_t>(size.width() * size.height() * pixelBytes),
                  /*checked=*/false);
        if (buffer.segment)
            return;
    }
    // Memory the server would not share: the pixels go as images.
    buffer.own = QImage(size, QImage::Format_ARGB32_Premultiplied);
}

void XPaintBuffers::release(Buffer& buffer) {
    if (buffer.segment) {
        // The server may still be reading it: it lets go once it has.
        letGo(connection_, *buffer.segment);
        buffer.segment.reset();
    }
    buffer.own = QImage();
    if (buffer.fence) {
        xcb_discard_reply(connection_, *buffer.fence);
        buffer.fence.reset();
    }
}

QImage& XPaintBuffers::beginPaint(QSize pixels, double scale, Start start) {
    Buffer& buffer = freeBuffer(pixels);
    unsigned char* memory = buffer.segment ? buffer.segment->memory : buffer.own.bits();
    buffer.image = QImage(memory, pixels.width(), pixels.height(),
                          static_cast<qsizetype>(buffer.size.width()) * pixelBytes,
                          QImage::Format_ARGB32_Premultiplied);
    buffer.image.setDevicePixelRatio(scale);
    if (start == Start::cleared)
        buffer.image.fill(Qt::transparent);
    current_ = &buffer;
    return buffer.image;
}

void XPaintBuffers::show(const QRegion& pixels) {
    if (current_ == nullptr)
        return;
    Buffer& buffer = *current_;
    const QRect painted(QPoint(), buffer.image.size());
    for (const QRect& rect : pixels& painted) {
        if (buffer.segment) {
            xcb_shm_put_image(
                connection_, window_, context_, static_cast<std::uint16_t>(buffer.size.width()),
                static_cast<std::uint16_t>(buffer.size.height()),
                static_cast<std::uint16_t>(rect.x()), static_cast<std::uint16_t>(rect.y()),
                static_cast<std::uint16_t>(rect.width()), static_cast<std::uint16_t>(rect.height()),
                static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()), depth_,
                XCB_IMAGE_FORMAT_Z_PIXMAP, 0, buffer.segment->seg, 0);
            continue;
        }
        // As images of as many rows as a request holds.
        const std::uint32_t requestBytes = xcb_get_maximum_request_length(connection_) * 4;
        const int rowBytes = rect.width() * pixelBytes;
        const int rowsPerImage =
            std::max(1, static_cast<int>((requestBytes - sizeof(xcb_put_image_request_t)) /
                                         static_cast<std::uint32_t>(rowBytes)));
        for (int top = rect.top(); top <= rect.bottom(); top += rowsPerImage) {
            const QRect rows(rect.x(), top, rect.width(),
                             std::min(rowsPerImage, rect.bottom() + 1 - top));
            const QImage image = buffer.image.copy(rows);
            xcb_put_image(
                connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, context_,
                static_cast<std::uint16_t>(rows.width()), static_cast<std::uint16_t>(rows.height()),
                static_cast<std::int16_t>(rows.x()), static_cast<std::int16_t>(rows.y()), 0, depth_,
                static_cast<std::uint32_t>(image.sizeInBytes()), image.constBits());
        }
    }
    // The question that tells when the server has taken it.
    if (buffer.fence)
        xcb_discard_reply(connection_, *buffer.fence);
    buffer.fence = xcb_get_input_focus(connection_).sequence;
    buffer.shownAt = ++shows_;
    xcb_flush(connection_);
}

void XPaintBuffers::trim() {
    std::erase_if(buffers_, [this](const std::unique_ptr<Buffer>& buffer) {
        if (buffer.get() == current_ || !isFree(*buffer))
            return false;
        release(*buffer);
        return true;
    });
    xcb_flush(connection_);
}

bool XPaintBuffers::serverIsBehind() {
    return current_ != nullptr && !answered(*current_);
}

}  // namespace zoral::ui
