#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

namespace toolkit {

// A row of a form's controls that keeps the places of the form's design while it is as wide
// as the design or wider (the groups on the right keep their distance from the right edge)
// and wraps onto further lines when it is narrower. A group is a few controls that stay
// together on one line (a caption and its box, "Найти" and "Продолжить"); groups on the
// right stay at the right edge of their line.
class WrappingRow : public QWidget {
  public:
    // `design`: the row's place in the design of its window.
    WrappingRow(QWidget* parent, QRect design);

    // Takes the controls (children of the window, placed in its design) into the row.
    void addGroup(const std::vector<QWidget*>& controls, bool right);

    QSize sizeHint() const override;
    // The narrowest width at which the row needs at most two lines, and its height there.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Group {
        std::vector<QPointer<QWidget>> controls;
        std::vector<QRect> places;  // each control's place in the design, relative to the row
        QRect design;               // all of them together
        bool right = false;
    };

    std::vector<const Group*> shownGroups() const;
    std::vector<std::vector<const Group*>> lines(int width) const;
    // Places the controls for `width` (when `move`) and returns the height the row needs.
    int arrange(int width, bool move) const;

    QRect design_;
    std::vector<Group> groups_;
};

}  // namespace toolkit
