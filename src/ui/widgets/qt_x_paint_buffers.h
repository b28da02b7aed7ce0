#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

namespace zoral::ui {

// The buffers one of the program's windows is painted into and shown from on an X server. They
// are memory shared with the server, so that showing a paint sends nothing of its pixels through
// the connection, and neither painting nor showing ever waits on the server: a question goes
// behind each show, and until its answer has come the server may still be reading that buffer, so
// the next paint goes into another one. (The toolkit's own buffer waits for the server before
// every paint into memory it shares, which a busy server made the program wait for at every step
// of a glide.)
class XPaintBuffers {
public:
    // The window's buffers, or none where the server keeps its pixels in a form other than 32
    // bits in the machine's order. They are shared with the server where it can read the
    // program's memory (not from another machine, nor without the extension, nor when
    // `QT_XCB_NO_MITSHM` is set); elsewhere their pixels go as images, copied into the connection
    // when they are shown. The first call asks the server and waits for its answer; every later
    // one knows it.
    static std::unique_ptr<XPaintBuffers> forWindow(xcb_connection_t* connection,
                                                    xcb_window_t window);

    XPaintBuffers(xcb_connection_t* connection, xcb_window_t window, std::uint8_t depth,
                  bool sharesMemory);
    ~XPaintBuffers();
    XPaintBuffers(const XPaintBuffers&) = delete;
    XPaintBuffers& operator=(const XPaintBuffers&) = delete;

    // Whether a buffer the server is not reading is there for the next paint: otherwise the
    // server is behind by as many shows as the window may have buffers.
    bool hasRoom();
    // Whether the next paint starts from transparent, or covers every pixel itself.
    enum class Start { cleared, covered };
    // An image of the size in pixels, drawn on at the scale: the next paint, in a buffer the
    // server is not reading (waited for when there is no room).
    QImage& beginPaint(QSize pixels, double scale, Start start);
    // Shows the region (in pixels, within the last paint) of the last paint in the window.
    void show(const QRegion& pixels);
    // Whether the server has not yet taken the last show.
    bool serverIsBehind();

    // Lets go of every buffer but the last paint's that the server no longer reads: a hidden
    // window needs no more.
    void trim();

    // How many buffers the window has: one while the server keeps up, more while it is behind.
    int bufferCount() const { return static_cast<int>(buffers_.size()); }

    // At most this many.
    static constexpr int mostBuffers = 3;

private:
    struct Buffer;

    // Whether the server has taken the buffer's last show.
    bool answered(Buffer& buffer);
    // Whether the server no longer reads the buffer.
    bool isFree(Buffer& buffer);
    Buffer& freeBuffer(QSize pixels);
    void allocate(Buffer& buffer, QSize pixels);
    void release(Buffer& buffer);

    xcb_connection_t* connection_;
    xcb_window_t window_;
    std::uint8_t depth_;
    bool sharesMemory_;
    std::uint32_t context_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    // The buffer of the last paint, shown by the next show; none before the first.
    Buffer* current_ = nullptr;
    // When each buffer was last shown, for the wait for the oldest.
    std::uint64_t shows_ = 0;
};

}  // namespace zoral::ui
