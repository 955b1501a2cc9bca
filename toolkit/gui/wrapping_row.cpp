/*
 * Places groups of controls taken from a window design for whatever width the row gets. addGroup
 * reparents each control and keeps its design place relative to the row. lines() splits the shown
 * groups into lines by width. arrange() places each line, with left groups packed from the left
 * and right groups held to the right edge, and returns the height needed. It either only measures,
 * for the size hints, or also moves the controls, on resize. The least size is the narrowest width
 * needing at most two lines.
 */
#include "toolkit/gui/wrapping_row.h"

#include <algorithm>
#include <limits>

namespace toolkit {
namespace {

constexpr int kGroupGap = 4;  // between groups that had to move closer or onto a new line
constexpr int kLineGap = 4;   // between the lines of a wrapped row

// Shown or not as it was before it changed its parent (which hides a widget).
void keepShown(QWidget* control, QWidget* row) {
    const bool hidden =
        control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide);
    const QRect place = control->geometry();
    control->setParent(row);
    control->setGeometry(place);
    control->setVisible(!hidden);
}

}  // namespace

WrappingRow::WrappingRow(QWidget* parent, QRect design) : QWidget(parent), design_(design) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void WrappingRow::addGroup(const std::vector<QWidget*>& controls, bool right) {
    Group group;
    group.right = right;
    for (QWidget* control : controls) {
        // Places are kept relative to the row's design rectangle: a control at (30, 210) in a row
        // designed at (0, 200) is kept at (30, 10).
        const QRect place = control->geometry().translated(-design_.topLeft());
        keepShown(control, this);
        control->setGeometry(place);
        group.controls.emplace_back(control);
        group.places.push_back(place);
        // The group's design rectangle grows to cover every control's place; all later placement
        // moves a group as this one block.
        group.design = group.design.isNull() ? place : group.design.united(place);
    }
    groups_.push_back(std::move(group));
    updateGeometry();
}

std::vector<const WrappingRow::Group*> WrappingRow::shownGroups() const {
    std::vector<const Group*> shown;
    for (const Group& group : groups_) {
        // A group takes room only if at least one of its controls still exists and is not hidden.
        const bool anyShown = std::any_of(
            group.controls.begin(), group.controls.end(),
            [](const QPointer<QWidget>& control) { return control && !control->isHidden(); });
        if (anyShown) {
            shown.push_back(&group);
        }
    }
    return shown;
}

std::vector<std::vector<const WrappingRow::Group*>> WrappingRow::lines(int width) const {
    int leftMargin = std::numeric_limits<int>::max();
    int rightEnd = 0;
    for (const Group& group : groups_) {
        leftMargin = std::min(leftMargin, group.design.left());
        rightEnd = std::max(rightEnd, group.design.x() + group.design.width());
    }
    // The design's empty space left of the leftmost group and right of the rightmost one; it is
    // counted into each wrapped line's first group.
    const int margins = std::max(0, leftMargin) + std::max(0, design_.width() - rightEnd);
    std::vector<std::vector<const Group*>> result;
    if (width >= design_.width()) {  // as designed: one line
        result.push_back(shownGroups());
        return result;
    }
    int used = 0;
    for (const Group* group : shownGroups()) {
        const int needed = group->design.width() + kGroupGap;
        // A group opens a new line when the running width plus its width and a gap passes the
        // row's width. With width 300, margins 20 and groups 150, 100, 80, the first line holds
        // 170, then 274. Adding 84 would make 358, so the third group opens a second line at 100.
        if (result.empty() || used + needed > width) {
            result.push_back({group});
            used = margins + group->design.width();
        } else {
            result.back().push_back(group);
            used += needed;
        }
    }
    return result;
}

int WrappingRow::arrange(int width, bool move) const {
    int leftMargin = std::numeric_limits<int>::max();
    int rightEnd = 0;
    int bottomEnd = 0;
    for (const Group& group : groups_) {
        leftMargin = std::min(leftMargin, group.design.left());
        rightEnd = std::max(rightEnd, group.design.x() + group.design.width());
        bottomEnd = std::max(bottomEnd, group.design.y() + group.design.height());
    }
    // With no groups the row keeps its design height.
    if (groups_.empty()) {
        return design_.height();
    }
    const int rightMargin = std::max(0, design_.width() - rightEnd);
    const int bottomMargin = std::max(0, design_.height() - bottomEnd);
    // Negative below the design width, which pulls the right groups left toward the packed left
    // groups.
    const int dx = width - design_.width();

    int lineBottom = 0;
    bool firstLine = true;
    for (const std::vector<const Group*>& line : lines(width)) {
        std::vector<const Group*> left;
        std::vector<const Group*> right;
        for (const Group* group : line) {
            (group->right ? right : left).push_back(group);
        }
        // the left groups packed: the least room they take
        int leftEnd = leftMargin;
        for (const Group* group : left) {
            leftEnd += group->design.width() + kGroupGap;
        }
        // the right groups from the right edge, as far from it as in the design when there
        // is room, never over the left groups
        std::vector<int> xs(line.size());
        int limit = width - rightMargin;
        int rightStart = limit + kGroupGap;
        {
            int before = 0;  // width of the right groups left of the current one
            std::vector<int> lowest(right.size());
            for (std::size_t i = 0; i < right.size(); ++i) {
                // The farthest left a right group may go: after the packed left groups and the
                // right groups before it.
                lowest[i] = leftEnd + before;
                before += right[i]->design.width() + kGroupGap;
            }
            // Placed from the right: each right group keeps its design x shifted by dx. It goes no
            // further right than the group to its right allows, and no further left than lowest.
            // At width 400, design 500 and right margin 10, a 60-wide group designed at 420 lands
            // at min(320, 330) = 320.
            for (std::size_t i = right.size(); i-- > 0;) {
                const int w = right[i]->design.width();
                const int x =
                    std::max(lowest[i], std::min(right[i]->design.left() + dx, limit - w));
                xs[left.size() + i] = x;
                limit = x - kGroupGap;
                rightStart = x;
            }
        }
        // the left groups at their design places when the line leaves room for it
        const int leftLimit = (right.empty() ? width - rightMargin : rightStart - kGroupGap);
        int cursor = leftMargin;
        for (std::size_t i = 0; i < left.size(); ++i) {
            int tail = 0;
            for (std::size_t j = i; j < left.size(); ++j) {
                tail += left[j]->design.width() + (j > i ? kGroupGap : 0);
            }
            // A left group keeps its design x unless the groups after it would then not fit before
            // leftLimit; it never overlaps the group before it.
            xs[i] = std::max(cursor, std::min(left[i]->design.left(), leftLimit - tail));
            cursor = xs[i] + left[i]->design.width() + kGroupGap;
        }
        // the first line keeps the design's heights; a further line starts below the last
        int top = std::numeric_limits<int>::max();
        for (const Group* group : line) {
            top = std::min(top, group->design.top());
        }
        // Later lines are shifted so their highest control sits kLineGap below the lowest control
        // placed so far.
        const int dy = firstLine ? 0 : lineBottom + kLineGap - top;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const Group* group = i < left.size() ? left[i] : right[i - left.size()];
            const int shift = xs[i] - group->design.left();
            for (std::size_t c = 0; c < group->controls.size(); ++c) {
                const QRect place = group->places[c].translated(shift, dy);
                lineBottom = std::max(lineBottom, place.y() + place.height());
                // With move false only the height is measured.
                if (move && group->controls[c]) {
                    group->controls[c]->setGeometry(place);
                }
            }
        }
        firstLine = false;
    }
    // The lowest placed control plus the design's empty space below the groups.
    return lineBottom + bottomMargin;
}

QSize WrappingRow::sizeHint() const {
    return design_.size();
}

QSize WrappingRow::minimumSizeHint() const {
    int widest = 0;
    int leftMargin = design_.width();
    int rightEnd = 0;
    for (const Group* group : shownGroups()) {
        widest = std::max(widest, group->design.width());
        leftMargin = std::min(leftMargin, group->design.left());
        rightEnd = std::max(rightEnd, group->design.x() + group->design.width());
    }
    widest += std::max(0, leftMargin) + std::max(0, design_.width() - rightEnd);
    // Tries widths from the widest shown group plus margins up to the design width, in steps of 2.
    // The first width that fits the shown groups on two lines gives the least size, with arrange's
    // height there. If none does, the design size is the least.
    for (int width = widest; width < design_.width(); width += 2) {
        if (lines(width).size() <= 2) {
            return {width, arrange(width, false)};
        }
    }
    return design_.size();
}

bool WrappingRow::hasHeightForWidth() const {
    return true;
}

int WrappingRow::heightForWidth(int width) const {
    return arrange(width, false);
}

void WrappingRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

}  // namespace toolkit
