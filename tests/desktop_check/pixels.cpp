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
//
// Exit status 0, or 2 for wrong arguments or a picture that cannot be read.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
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
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    const double backgroundLuminance = luminance(background);
    QRgb text = background;
    for (const auto& [colour, count] : counts) {
        if (std::abs(luminance(colour) - backgroundLuminance) >
            std::abs(luminance(text) - backgroundLuminance))
            text = colour;
    }
    const double lighter = std::max(luminance(text), backgroundLuminance);
    const double darker = std::min(luminance(text), backgroundLuminance);
    std::printf("%.2f %s %s\n", (lighter + 0.05) / (darker + 0.05), hex(background).c_str(),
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

QRgb commonest(const std::map<QRgb, long>& counts) {
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& x, const auto& y) { return x.second < y.second; })
        ->first;
}

int ring(const QImage& a, const QImage& b, const QRect& area) {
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
    const QRgb ringColour = commonest(now);
    const QRgb covered = commonest(old);
    const double lighter = std::max(luminance(ringColour), luminance(covered));
    const double darker = std::min(luminance(ringColour), luminance(covered));
    std::printf("%.2f %s %s %ld\n", (lighter + 0.05) / (darker + 0.05), hex(ringColour).c_str(),
                hex(covered).c_str(), count);
    return 0;
}

// Whether the screen's compositing-manager selection (_NET_WM_CM_Sn) has an owner, as the toolkit
// asks before it lets windows be translucent.
int compositor() {
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection) != 0) {
        std::cerr << "desktop-check-pixels: no X server\n";
        xcb_disconnect(connection);
        return 2;
    }
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr);
    xcb_window_t owner = XCB_NONE;
    if (atom != nullptr) {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        if (reply != nullptr)
            owner = reply->owner;
        std::free(reply);
    }
    std::free(atom);
    xcb_disconnect(connection);
    return owner != XCB_NONE ? 0 : 1;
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
        if ((command == "shift" || command == "ring") && argc == 8) {
            const auto a = load(argv[2]);
            const auto b = load(argv[3]);
            if (!a || !b)
                return 2;
            const auto area = rectangle(argv + 4, *a);
            if (!area)
                return 2;
            return command == "shift" ? shift(*a, *b, *area) : ring(*a, *b, *area);
        }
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
    std::cerr << "usage: desktop-check-pixels changed A.png B.png [X Y W H] | contrast IMAGE X Y W "
                 "H | colour IMAGE X Y | compositor | shift A.png B.png X Y W H | ring A.png "
                 "B.png X Y W H\n";
    return 2;
}
