// Pixel checks of screenshots, for a driver that looks at the screen as a person would.
//
//   desktop-check-pixels changed A.png B.png [X Y W H]
//       prints the number of pixels that differ between the two pictures (within the rectangle)
//       and the rectangle that holds them: "N X Y W H" ("0 0 0 0 0" when none do)
//   desktop-check-pixels contrast IMAGE X Y W H
//       prints the contrast ratio of the rectangle's text against its background, as
//       "RATIO BACKGROUND TEXT" (the two colours as #rrggbb): the background is the rectangle's
//       most common colour, the text the colour whose luminance lies farthest from it
//   desktop-check-pixels colour IMAGE X Y
//       prints the pixel's colour as #rrggbb
//   desktop-check-pixels compositor
//       exit status 0 when a compositing manager runs on $DISPLAY's screen (its selection has an
//       owner), 1 when none does
//   desktop-check-pixels shift A.png B.png X Y W H
//       prints how far the rectangle's content moved up from A to B (a page scrolled down by the
//       wheel moves up), as "DY ROWS": the offset at which most rows of B are rows of A, and how
//       many rows that is, plain ones left out; "0 ROWS" when nothing moved
//   desktop-check-pixels ring A.png B.png X Y W H
//       prints how far what appeared between A and B in the rectangle (a focus ring) stands from
//       what it covers, as "RATIO NEW OLD COUNT": the contrast ratio between the commonest colour
//       of the changed pixels in B and their commonest colour in A, the two colours, and the
//       number of changed pixels; "1.00 - - 0" when none changed
//   desktop-check-pixels outline A.png B.png X Y W H
//       as ring, for a line of several tones: of the colours that make up a fifth or more of
//       the changed pixels in B, the one that stands farthest from their commonest colour in A
//   desktop-check-pixels unpainted BEFORE.png FRAME.png X Y W H [SX SY SW SH]
//       prints the number of pixels in the rectangle (less the second one, skipped) that are
//       black or white in the frame but were not before: what a window shows where it was not
//       painted
//   desktop-check-pixels glide BEFORE.png SECONDS PREFIX WINDOW [SX SY SW SH]
//       takes $DISPLAY's screen in a loop for that long, or until 12 pictures differed from the
//       one before, three times in a row at once whenever the window moved or was resized, and
//       counts in each picture the unpainted pixels as `unpainted` does over the whole screen;
//       prints "FRAMES DISTINCT UNPAINTED WORST": the pictures taken, how many differ from the
//       one before, how many of those show unpainted pixels, and the most in one. Keeps the
//       first three of those as PREFIX-unpainted-N.png and one taken half way as
//       PREFIX-sample.png
//   desktop-check-pixels background '#rrggbb'
//       gives $DISPLAY's root window that colour, so that black or white shown over it stands out
//   desktop-check-pixels rest SECONDS PICTURE.png WINDOW...
//       waits, at most that long, until the windows rest: with the server held still for each
//       look, so that geometry and picture cannot disagree, the windows are viewable and the
//       windows' geometry and the whole screen stay the same for a quarter of a second. Saves
//       the last picture, prints "ID W H X Y" for each window as the picture shows it; exit
//       status 1 when they do not rest in time, with what the last look found said
//   desktop-check-pixels shot PICTURE.png
//       saves a picture of $DISPLAY's whole screen, taken without holding the server still: a
//       tool that holds it while it reads the picture holds every other client with it, the
//       program under check among them, for as long as a busy machine lets the tool read
//   desktop-check-pixels tooltips
//       prints how many of $DISPLAY's top-level windows are viewable tooltips (of the type the
//       toolkit gives its hover tooltips)
//
// Exit status 0, or 2 for wrong arguments or a picture that cannot be read.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

namespace {

std::optional<QImage> load(const char* path) {
    QImage image(QString::fromLocal8Bit(path));
    if (image.isNull()) {
        std::cerr << "desktop-check-pixels: cannot read " << path << "\n";
        return std::nullopt;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// Writes a picture of the screen, said when it cannot: with little compression, since a
// screen at scale 2 takes seconds to write at the default one.
bool save(const QImage& picture, const char* path) {
    constexpr int leastCompression = 80;
    if (picture.save(QString::fromLocal8Bit(path), "PNG", leastCompression))
        return true;
    std::cerr << "desktop-check-pixels: cannot write " << path << "\n";
    return false;
}

std::optional<QRect> rectangle(char** argv, const QImage& image) {
    const QRect wanted(std::stoi(argv[0]), std::stoi(argv[1]), std::stoi(argv[2]),
                       std::stoi(argv[3]));
    const QRect within = wanted.intersected(image.rect());
    if (within.isEmpty()) {
        std::cerr << "desktop-check-pixels: the rectangle lies outside the picture\n";
        return std::nullopt;
    }
    return within;
}

// The relative luminance of an sRGB colour, as contrast ratios are defined on it.
double luminance(QRgb colour) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

std::string hex(QRgb colour) {
    return QColor(colour).name().toStdString();
}

// The contrast ratio between two colours, the lighter over the darker.
double contrastRatio(QRgb one, QRgb other) {
    const double lighter = std::max(luminance(one), luminance(other));
    const double darker = std::min(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

// The colour counted most often.
QRgb commonest(const std::map<QRgb, long>& counts) {
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& x, const auto& y) { return x.second < y.second; })
        ->first;
}

// A connection to $DISPLAY, or none (said) when there is no X server.
xcb_connection_t* connectToDisplay(int& screenNumber) {
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) == 0)
        return connection;
    std::cerr << "desktop-check-pixels: no X server\n";
    xcb_disconnect(connection);
    return nullptr;
}

// The atom of the name, made when missing (none when the server does not answer).
xcb_atom_t atomNamed(xcb_connection_t* connection, const std::string& name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
            nullptr),
        &std::free);
    return atom ? atom->atom : XCB_NONE;
}

int changed(const QImage& a, const QImage& b, std::optional<QRect> within) {
    if (a.size() != b.size()) {
        std::cerr << "desktop-check-pixels: the pictures differ in size\n";
        return 2;
    }
    const QRect area = within.value_or(a.rect());
    long count = 0;
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++count;
                bounds = bounds.united(QRect(x, y, 1, 1));
            }
        }
    }
    std::printf("%ld %d %d %d %d\n", count, bounds.x(), bounds.y(), bounds.width(),
                bounds.height());
    return 0;
}

int contrast(const QImage& image, const QRect& area) {
    std::map<QRgb, long> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) & 0xffffffu];
    }
    const QRgb background = commonest(counts);
    const double backgroundLuminance = luminance(background);
    QRgb text = background;
    for (const auto& [colour, count] : counts) {
        if (std::abs(luminance(colour) - backgroundLuminance) >
            std::abs(luminance(text) - backgroundLuminance))
            text = colour;
    }
    std::printf("%.2f %s %s\n", contrastRatio(text, background), hex(background).c_str(),
                hex(text).c_str());
    return 0;
}

// --- shift

// The rows of the rectangle as hashes, and whether each has more than one colour.
struct Rows {
    std::vector<std::size_t> hashes;
    std::vector<bool> plain;
};

Rows rowsOf(const QImage& image, const QRect& area) {
    Rows rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        std::size_t hash = 1469598103934665603u;
        bool plain = true;
        for (int x = area.left(); x <= area.right(); ++x) {
            hash = (hash ^ image.pixel(x, y)) * 1099511628211u;
            plain = plain && image.pixel(x, y) == image.pixel(area.left(), y);
        }
        rows.hashes.push_back(hash);
        rows.plain.push_back(plain);
    }
    return rows;
}

int shift(const QImage& a, const QImage& b, const QRect& area) {
    if (a.size() != b.size()) {
        std::cerr << "desktop-check-pixels: the pictures differ in size\n";
        return 2;
    }
    const Rows before = rowsOf(a, area);
    const Rows after = rowsOf(b, area);
    const int height = area.height();
    int best = 0;
    long bestCount = -1;
    // Nearer offsets first, so that a tie keeps the smaller move.
    for (int step = 0; step < 2 * height; ++step) {
        const int dy = (step % 2 == 0 ? 1 : -1) * ((step + 1) / 2);
        long count = 0;
        for (int y = std::max(0, -dy); y < height && y + dy < height; ++y) {
            const auto from = static_cast<std::size_t>(y + dy);
            const auto to = static_cast<std::size_t>(y);
            if (!after.plain[to] && after.hashes[to] == before.hashes[from])
                ++count;
        }
        if (count > bestCount) {
            best = dy;
            bestCount = count;
        }
    }
    std::printf("%d %ld\n", best, bestCount);
    return 0;
}

// --- ring

int ring(const QImage& a, const QImage& b, const QRect& area, bool tones) {
    if (a.size() != b.size()) {
        std::cerr << "desktop-check-pixels: the pictures differ in size\n";
        return 2;
    }
    std::map<QRgb, long> old;
    std::map<QRgb, long> now;
    long count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb was = a.pixel(x, y) & 0xffffffu;
            const QRgb is = b.pixel(x, y) & 0xffffffu;
            if (was == is)
                continue;
            ++old[was];
            ++now[is];
            ++count;
        }
    }
    if (count == 0) {
        std::printf("1.00 - - 0\n");
        return 0;
    }
    const QRgb covered = commonest(old);
    QRgb ringColour = commonest(now);
    for (const auto& [colour, seen] : now) {
        if (tones && seen * 5 >= count &&
            contrastRatio(colour, covered) > contrastRatio(ringColour, covered))
            ringColour = colour;
    }
    std::printf("%.2f %s %s %ld\n", contrastRatio(ringColour, covered), hex(ringColour).c_str(),
                hex(covered).c_str(), count);
    return 0;
}

// Whether the screen's compositing-manager selection (_NET_WM_CM_Sn) has an owner, as the toolkit
// asks before it lets windows be translucent.
int compositor() {
    int screen = 0;
    xcb_connection_t* connection = connectToDisplay(screen);
    if (connection == nullptr)
        return 2;
    const xcb_atom_t selection = atomNamed(connection, "_NET_WM_CM_S" + std::to_string(screen));
    xcb_window_t owner = XCB_NONE;
    if (selection != XCB_NONE) {
        const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
            xcb_get_selection_owner_reply(connection,
                                          xcb_get_selection_owner(connection, selection), nullptr),
            &std::free);
        if (reply)
            owner = reply->owner;
    }
    xcb_disconnect(connection);
    return owner != XCB_NONE ? 0 : 1;
}

// --- The preview's checks

bool blackOrWhite(QRgb colour) {
    const int low = std::min({qRed(colour), qGreen(colour), qBlue(colour)});
    const int high = std::max({qRed(colour), qGreen(colour), qBlue(colour)});
    return high <= 3 || low >= 252;
}

long unpaintedCount(const QImage& before, const QImage& frame, const QRect& area,
                    std::optional<QRect> skipped) {
    long count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* shown = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        const auto* earlier = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (blackOrWhite(shown[x]) && !blackOrWhite(earlier[x]) &&
                !(skipped && skipped->contains(x, y)))
                ++count;
        }
    }
    return count;
}

int unpainted(const QImage& before, const QImage& frame, const QRect& area,
              std::optional<QRect> skipped) {
    if (before.size() != frame.size()) {
        std::cerr << "desktop-check-pixels: the pictures differ in size\n";
        return 2;
    }
    std::printf("%ld\n", unpaintedCount(before, frame, area, skipped));
    return 0;
}

// The root window of the connection's screen.
xcb_screen_t* screenOf(xcb_connection_t* connection, int screenNumber) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; index < screenNumber && screens.rem > 0; ++index)
        xcb_screen_next(&screens);
    return screens.data;
}

// One picture of the whole screen, as 24-bit colours in 32-bit pixels.
std::optional<QImage> takeScreen(xcb_connection_t* connection, const xcb_screen_t& screen) {
    const int width = screen.width_in_pixels;
    const int height = screen.height_in_pixels;
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen.root, 0, 0,
                                          screen.width_in_pixels, screen.height_in_pixels, ~0u),
                            nullptr),
        &std::free);
    if (!reply || xcb_get_image_data_length(reply.get()) < width * height * 4)
        return std::nullopt;
    return QImage(xcb_get_image_data(reply.get()), width, height, width * 4, QImage::Format_RGB32)
        .copy();
}

int glide(const QImage& before, double seconds, const std::string& prefix, xcb_window_t window,
          std::optional<QRect> skipped) {
    int screenNumber = 0;
    xcb_connection_t* connection = connectToDisplay(screenNumber);
    if (connection == nullptr)
        return 2;
    const xcb_screen_t& screen = *screenOf(connection, screenNumber);
    if (before.size() != QSize(screen.width_in_pixels, screen.height_in_pixels) ||
        screen.root_depth != 24) {
        std::cerr << "desktop-check-pixels: the picture is not of this screen\n";
        xcb_disconnect(connection);
        return 2;
    }
    // Told of every move and resize of the window, the screen is taken at once: a window shown at
    // a new size before it is painted is caught in the act.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    long frames = 0, distinct = 0, bad = 0, worst = 0;
    // Written once the time is up: the writing of a large picture would stop the pictures.
    std::vector<std::pair<std::string, QImage>> kept;
    bool sampled = false;
    QImage previous;
    // Enough changes seen: on a busy machine a picture of a large screen takes a second, and the
    // caller gives time for that, which a quick machine need not wait out.
    constexpr long enoughChanges = 12;
    while (std::chrono::steady_clock::now() < end && distinct < enoughChanges) {
        // After a change of the window, a few pictures in a row; between changes, one.
        int pictures = 1;
        while (const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{
            xcb_poll_for_event(connection), &std::free}) {
            if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY)
                pictures = 3;
        }
        for (int picture = 0; picture < pictures; ++picture) {
            const auto frame = takeScreen(connection, screen);
            if (!frame) {
                std::cerr << "desktop-check-pixels: the screen cannot be read\n";
                xcb_disconnect(connection);
                return 2;
            }
            ++frames;
            if (*frame == previous)
                continue;
            ++distinct;
            const long count = unpaintedCount(before, *frame, frame->rect(), skipped);
            if (count > 0) {
                if (++bad <= 3)
                    kept.emplace_back(prefix + "-unpainted-" + std::to_string(bad) + ".png",
                                      *frame);
                worst = std::max(worst, count);
            }
            if (!sampled && (distinct >= enoughChanges / 2 ||
                             std::chrono::steady_clock::now() >= start + (end - start) / 2)) {
                kept.emplace_back(prefix + "-sample.png", *frame);
                sampled = true;
            }
            previous = *frame;
        }
    }
    xcb_disconnect(connection);
    for (const auto& [path, picture] : kept)
        save(picture, path.c_str());
    std::printf("%ld %ld %ld %ld\n", frames, distinct, bad, worst);
    return 0;
}

// --- rest

struct Look {
    std::vector<std::string> windows;  // "ID W H X Y" each
    QImage screen;
    friend bool operator==(const Look&, const Look&) = default;
};

// "ID W H X Y" of a viewable window, or nothing.
std::optional<std::string> viewableGeometry(xcb_connection_t* connection, xcb_window_t root,
                                            xcb_window_t window) {
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                        nullptr),
        &std::free);
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
        &std::free);
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> corner(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr),
        &std::free);
    if (!attributes || !geometry || !corner || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    return std::to_string(window) + " " + std::to_string(geometry->width) + " " +
           std::to_string(geometry->height) + " " + std::to_string(corner->dst_x) + " " +
           std::to_string(corner->dst_y);
}

// The windows and the screen, with the server grabbed: nothing changes between the look-ups and
// the picture. None when a window is not viewable or the screen cannot be read.
std::optional<Look> look(xcb_connection_t* connection, const xcb_screen_t& screen,
                         const std::vector<xcb_window_t>& windows) {
    xcb_grab_server(connection);
    std::optional<Look> seen = Look{};
    for (const xcb_window_t window : windows) {
        const auto geometry = viewableGeometry(connection, screen.root, window);
        if (!geometry) {
            seen.reset();
            break;
        }
        seen->windows.push_back(*geometry);
    }
    if (seen) {
        if (auto picture = takeScreen(connection, screen))
            seen->screen = std::move(*picture);
        else
            seen.reset();
    }
    xcb_ungrab_server(connection);
    xcb_flush(connection);
    return seen;
}

int rest(double seconds, const char* picture, const std::vector<xcb_window_t>& windows) {
    int screenNumber = 0;
    xcb_connection_t* connection = connectToDisplay(screenNumber);
    if (connection == nullptr)
        return 2;
    const xcb_screen_t& screen = *screenOf(connection, screenNumber);
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds still{250};
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::optional<Look> previous;
    auto since = Clock::now();
    // What the last look found, for the driver's word when they never rest.
    std::string unrest = "nothing was seen";
    while (Clock::now() < end) {
        const auto now = Clock::now();
        std::optional<Look> seen = look(connection, screen, windows);
        if (!seen)
            unrest = "a window was not viewable";
        else if (previous && seen->windows != previous->windows)
            unrest = "a window moved";
        else if (previous && seen->screen != previous->screen)
            unrest = "the screen changed";
        if (!seen || !previous || !(*seen == *previous))
            since = now;
        else if (now - since >= still) {
            xcb_disconnect(connection);
            if (!save(seen->screen, picture))
                return 2;
            for (const std::string& line : seen->windows)
                std::printf("%s\n", line.c_str());
            return 0;
        }
        previous = std::move(seen);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    xcb_disconnect(connection);
    std::cerr << "desktop-check-pixels: no rest: at the last look " << unrest << "\n";
    return 1;
}

// --- tooltips

int tooltips() {
    int screenNumber = 0;
    xcb_connection_t* connection = connectToDisplay(screenNumber);
    if (connection == nullptr)
        return 2;
    const xcb_window_t root = screenOf(connection, screenNumber)->root;
    const xcb_atom_t type = atomNamed(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t tooltip = atomNamed(connection, "_NET_WM_WINDOW_TYPE_TOOLTIP");
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    int count = 0;
    const xcb_window_t* children = tree ? xcb_query_tree_children(tree.get()) : nullptr;
    for (int index = 0; tree && index < xcb_query_tree_children_length(tree.get()); ++index) {
        const xcb_window_t window = children[index];
        if (!viewableGeometry(connection, root, window))
            continue;
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> types(
            xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, window, type, XCB_ATOM_ATOM, 0, 32),
                nullptr),
            &std::free);
        if (!types || types->format != 32)
            continue;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(types.get()));
        const int length = xcb_get_property_value_length(types.get()) / 4;
        if (std::find(atoms, atoms + length, tooltip) != atoms + length)
            ++count;
    }
    xcb_disconnect(connection);
    std::printf("%d\n", count);
    return 0;
}

int shot(const char* path) {
    int screenNumber = 0;
    xcb_connection_t* connection = connectToDisplay(screenNumber);
    if (connection == nullptr)
        return 2;
    const xcb_screen_t* screen = screenOf(connection, screenNumber);
    const std::optional<QImage> picture =
        screen != nullptr ? takeScreen(connection, *screen) : std::nullopt;
    xcb_disconnect(connection);
    if (!picture) {
        std::cerr << "desktop-check-pixels: cannot take the screen into " << path << "\n";
        return 2;
    }
    return save(*picture, path) ? 0 : 2;
}

int background(const char* name) {
    const QColor colour(QString::fromLatin1(name));
    if (!colour.isValid())
        return 2;
    int screenNumber = 0;
    xcb_connection_t* connection = connectToDisplay(screenNumber);
    if (connection == nullptr)
        return 2;
    const xcb_window_t root = screenOf(connection, screenNumber)->root;
    // A true-colour screen of 24 bits: the pixel is the colour.
    const std::uint32_t pixel = colour.rgb() & 0xffffffu;
    xcb_change_window_attributes(connection, root, XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(connection, 0, root, 0, 0, 0, 0);
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "changed" && (argc == 4 || argc == 8)) {
            const auto a = load(argv[2]);
            const auto b = load(argv[3]);
            if (!a || !b)
                return 2;
            std::optional<QRect> within;
            if (argc == 8) {
                within = rectangle(argv + 4, *a);
                if (!within)
                    return 2;
            }
            return changed(*a, *b, within);
        }
        if (command == "contrast" && argc == 7) {
            const auto image = load(argv[2]);
            if (!image)
                return 2;
            const auto area = rectangle(argv + 3, *image);
            return area ? contrast(*image, *area) : 2;
        }
        if (command == "compositor" && argc == 2)
            return compositor();
        if (command == "shot" && argc == 3)
            return shot(argv[2]);
        if ((command == "shift" || command == "ring" || command == "outline") && argc == 8) {
            const auto a = load(argv[2]);
            const auto b = load(argv[3]);
            if (!a || !b)
                return 2;
            const auto area = rectangle(argv + 4, *a);
            if (!area)
                return 2;
            if (command == "shift")
                return shift(*a, *b, *area);
            return ring(*a, *b, *area, command == "outline");
        }
        if (command == "unpainted" && (argc == 8 || argc == 12)) {
            const auto before = load(argv[2]);
            const auto frame = load(argv[3]);
            if (!before || !frame)
                return 2;
            const auto area = rectangle(argv + 4, *frame);
            if (!area)
                return 2;
            std::optional<QRect> skipped;
            if (argc == 12) {
                skipped = QRect(std::stoi(argv[8]), std::stoi(argv[9]), std::stoi(argv[10]),
                                std::stoi(argv[11]));
            }
            return unpainted(*before, *frame, *area, skipped);
        }
        if (command == "glide" && (argc == 6 || argc == 10)) {
            const auto before = load(argv[2]);
            if (!before)
                return 2;
            std::optional<QRect> skipped;
            if (argc == 10) {
                skipped = QRect(std::stoi(argv[6]), std::stoi(argv[7]), std::stoi(argv[8]),
                                std::stoi(argv[9]));
            }
            return glide(*before, std::stod(argv[3]), argv[4],
                         static_cast<xcb_window_t>(std::stoul(argv[5], nullptr, 0)), skipped);
        }
        if (command == "background" && argc == 3)
            return background(argv[2]);
        if (command == "rest" && argc >= 5) {
            std::vector<xcb_window_t> windows;
            for (int index = 4; index < argc; ++index)
                windows.push_back(static_cast<xcb_window_t>(std::stoul(argv[index], nullptr, 0)));
            return rest(std::stod(argv[2]), argv[3], windows);
        }
        if (command == "tooltips" && argc == 2)
            return tooltips();
        if (command == "colour" && argc == 5) {
            const auto image = load(argv[2]);
            if (!image)
                return 2;
            const QPoint at(std::stoi(argv[3]), std::stoi(argv[4]));
            if (!image->rect().contains(at))
                return 2;
            std::printf("%s\n", hex(image->pixel(at)).c_str());
            return 0;
        }
    } catch (const std::exception&) {
        // A number that is no number.
    }
    std::cerr
        << "usage: desktop-check-pixels changed A.png B.png [X Y W H] | contrast IMAGE X Y W "
           "H | colour IMAGE X Y | compositor | shift A.png B.png X Y W H | ring|outline A.png "
           "B.png X Y W H | unpainted BEFORE.png FRAME.png X Y W H [SX SY SW SH] | glide "
           "BEFORE.png SECONDS PREFIX WINDOW [SX SY SW SH] | background '#rrggbb' | rest "
           "SECONDS PICTURE.png WINDOW... | tooltips\n";
    return 2;
}
