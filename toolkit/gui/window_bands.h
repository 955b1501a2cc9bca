#pragma once

#include <QSize>

#include <climits>
#include <utility>
#include <vector>

class QWidget;

namespace toolkit {

// A horizontal band of a window's design, from `top` to `bottom` (design pixels).
struct WindowBand {
    enum class Kind {
        Row,        // controls that wrap onto further lines when the window is narrower
        Scrolling,  // everything placed in the band, scrolled when it does not fit
        Growing,    // the one widget that takes the height and width the window grows by
    };
    Kind kind = Kind::Row;
    int top = 0;
    int bottom = 0;
    std::vector<std::vector<QWidget*>> groups;  // Row: controls that stay together, in order
    int rightFrom = INT_MAX;                    // Row: groups from here on keep to the right
    int leastHeight = -1;                       // Scrolling: the least height shown (-1: all)
    QWidget* widget = nullptr;                  // Growing

    static WindowBand row(int top, int bottom, std::vector<std::vector<QWidget*>> groups,
                          int rightFrom = INT_MAX) {
        return {Kind::Row, top, bottom, std::move(groups), rightFrom, -1, nullptr};
    }
    static WindowBand scrolling(int top, int bottom, int leastHeight = -1) {
        return {Kind::Scrolling, top, bottom, {}, INT_MAX, leastHeight, nullptr};
    }
    static WindowBand growing(int top, int bottom, QWidget* widget) {
        return {Kind::Growing, top, bottom, {}, INT_MAX, -1, widget};
    }
};

// Lays a window whose controls stand at the places of its design out in bands from top to
// bottom, so that it looks as designed at the design size, grows (the growing band takes the
// room; controls on the right keep to the right edge) and shrinks below the design: rows wrap,
// scrolling bands scroll. The bands cover the design's height in order. The window keeps the
// design size; its least size comes from the bands.
void layOutInBands(QWidget& window, QSize design, const std::vector<WindowBand>& bands);

}  // namespace toolkit
