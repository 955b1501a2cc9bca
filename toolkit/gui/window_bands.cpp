/*
 * Turns a window whose controls stand at absolute design places into a vertical layout of bands.
 * layOutInBands first collects the controls named by Row groups and Growing bands. The remaining
 * direct child widgets can then be claimed by Scrolling bands, going by their top edge. Each band
 * becomes one layout item: a WrappingRow, a BandScroll over a fixed-size panel, or a holder whose
 * margins reproduce the growing widget's design gaps. Design gaps between bands become fixed
 * spacing, which needs the bands given from top to bottom.
 */
#include "toolkit/gui/window_bands.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <set>

#include "toolkit/gui/wrapping_row.h"

namespace toolkit {
namespace {

// A band of controls at fixed places that scrolls when the window is narrower (or, with a
// least height below the band's, lower) than the band.
class BandScroll : public QScrollArea {
  public:
    BandScroll(QWidget* parent, QWidget* panel, int leastHeight)
        : QScrollArea(parent), panel_(panel), leastHeight_(leastHeight) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(false);
        setWidget(panel);
        viewport()->setAutoFillBackground(false);
        panel->setAutoFillBackground(false);
        // A least height below the panel's lets the band give up height, so it also claims spare
        // height; otherwise it keeps its preferred height.
        const bool scrollsDown = leastHeight_ < panel_->height();
        setSizePolicy(QSizePolicy::Preferred,
                      scrollsDown ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    }

    QSize sizeHint() const override { return panel_->size(); }

    QSize minimumSizeHint() const override {
        // The width may drop to 80 (or less for a narrower panel), and the horizontal bar then
        // scrolls. The height keeps the least height plus room for that bar.
        return {std::min(panel_->width(), 80), leastHeight_ + barHeight()};
    }

    bool hasHeightForWidth() const override { return leastHeight_ >= panel_->height(); }

    int heightForWidth(int width) const override {
        // The full panel height, plus one bar extent once the width is below the panel's: a
        // 500-wide panel shown 400 wide needs the horizontal bar.
        return panel_->height() + (width < panel_->width() ? barHeight() : 0);
    }

  private:
    int barHeight() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

    QWidget* panel_;
    int leastHeight_;
};

// Takes the child into `panel`, keeping its place (relative to `origin`) and whether it is
// shown.
void moveInto(QWidget* child, QWidget* panel, QPoint origin) {
    // setParent hides every widget, so only a hide made on purpose is read before the move and
    // kept after it.
    const bool hidden = child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide);
    // Made relative to the panel: a control at y 210 in a band starting at 200 lands at y 10.
    const QRect place = child->geometry().translated(-origin);
    child->setParent(panel);
    child->setGeometry(place);
    child->setVisible(!hidden);
}

}  // namespace

void layOutInBands(QWidget& window, QSize design, const std::vector<WindowBand>& bands) {
    std::set<QWidget*> placed;  // controls a row or the growing band takes
    for (const WindowBand& band : bands) {
        for (const std::vector<QWidget*>& group : band.groups) {
            placed.insert(group.begin(), group.end());
        }
        if (band.widget != nullptr) {
            placed.insert(band.widget);
        }
    }
    std::vector<QWidget*> children;
    for (QObject* object : window.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // Only direct child widgets that are not windows of their own and are not taken by a row
        // or growing band are left for the scrolling bands.
        if (child != nullptr && !child->isWindow() && placed.count(child) == 0) {
            children.push_back(child);
        }
    }

    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    int reached = 0;
    for (const WindowBand& band : bands) {
        // A design gap between bands becomes fixed spacing: a band ending at 40 followed by one
        // starting at 48 gives 8 pixels.
        if (band.top > reached) {
            layout->addSpacing(band.top - reached);
        }
        reached = band.bottom;
        const QRect area(0, band.top, design.width(), band.bottom - band.top);
        switch (band.kind) {
            case WindowBand::Kind::Row: {
                auto* row = new WrappingRow(&window, area);
                for (const std::vector<QWidget*>& group : band.groups) {
                    // A group whose first control stands at rightFrom or further right keeps to
                    // the right edge; an empty group never does.
                    row->addGroup(group, !group.empty() && group.front()->x() >= band.rightFrom);
                }
                layout->addWidget(row);
                break;
            }
            case WindowBand::Kind::Scrolling: {
                auto* panel = new QWidget;
                panel->resize(area.size());
                for (QWidget* child : children) {
                    if (child->y() >= band.top && child->y() < band.bottom) {
                        moveInto(child, panel, area.topLeft());
                    }
                }
                const int least = band.leastHeight < 0 ? area.height() : band.leastHeight;
                // Stretch 1 only for a band that may shrink below its design height, so it gains
                // or loses height before bands with stretch 0.
                layout->addWidget(new BandScroll(&window, panel, least), least < area.height());
                break;
            }
            case WindowBand::Kind::Growing: {
                const QRect place = band.widget->geometry();
                auto* holder = new QWidget(&window);
                auto* around = new QHBoxLayout(holder);
                // The margins are the widget's design distances to the band's left, top, right and
                // bottom edges. At the design size it therefore sits where designed, and any extra
                // room goes to the widget.
                around->setContentsMargins(place.x(), place.y() - band.top,
                                           design.width() - place.x() - place.width(),
                                           band.bottom - place.y() - place.height());
                moveInto(band.widget, holder, QPoint());
                band.widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
                around->addWidget(band.widget);
                // Stretch 1 gives this band the height the window grows by.
                layout->addWidget(holder, 1);
                break;
            }
        }
    }
    window.resize(design);
}

}  // namespace toolkit
