/*
 * Helpers for the programs' fixed-layout forms. Each control is created, given its parent and
 * name, and placed in one call. Small settings and an event filter add Enter handling, tab order,
 * a limited drop-down and the lookup of a list's selected row.
 */
#include "toolkit/gui/form_widgets.h"

#include <QComboBox>
#include <QFont>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace toolkit {

QLabel* makeCaption(QWidget* parent, const char* name, int left, int top, int width,
                    const char* text) {
    // The height is always 17 pixels; only the width is the caller's.
    auto* label = makeWidget<QLabel>(parent, name, left, top, width, 17);
    label->setText(QString::fromUtf8(text));
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, int left, int top,
                        int width, int height) {
    auto* button = makeWidget<QPushButton>(parent, name, left, top, width, height);
    button->setText(QString::fromUtf8(caption));
    return button;
}

bool isEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

namespace {

// A child of the widget it watches, so Qt deletes it along with the widget.
class EnterKeyFilter : public QObject {
  public:
    EnterKeyFilter(QWidget* widget, std::function<void()> handler)
        : QObject(widget), handler_(std::move(handler)) {
        widget->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && isEnterKey(event)) {
            handler_();
            // Returning true consumes the press, so neither the widget nor its parents act on it,
            // a dialog's default button included.
            return true;
        }
        return false;
    }

  private:
    std::function<void()> handler_;
};

}  // namespace

void onEnterKey(QWidget* widget, std::function<void()> handler) {
    // The pointer is not kept, because the widget, as its parent, owns the filter.
    new EnterKeyFilter(widget, std::move(handler));
}

QLabel* makeWarningCaption(QWidget* parent, const char* name, int left, int top, int width) {
    QLabel* label = makeCaption(parent, name, left, top, width);
    label->setStyleSheet("color: red; font-weight: bold;");
    return label;
}

QToolButton* makeSettingsButton(QWidget* parent, int left, int top) {
    auto* button = makeWidget<QToolButton>(parent, "Bconf", left, top, 32, 32);
    button->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    button->setToolTip(QString::fromUtf8("Настройка"));
    return button;
}

void chainTabOrder(std::initializer_list<QWidget*> order) {
    QWidget* const* widget = order.begin();
    // Writing i + 1 < size avoids unsigned wraparound: an empty or single-item list sets nothing,
    // and {a, b, c} links a→b and b→c.
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        QWidget::setTabOrder(widget[i], widget[i + 1]);
    }
}

QFont fixedPitchFont() {
    QFont fixed(QStringLiteral("Liberation Mono"));
    // If the named family is missing, the style hint lets the font fall back to some fixed-pitch
    // face.
    fixed.setStyleHint(QFont::Monospace);
    return fixed;
}

void limitDropDown(QComboBox* box, int rows) {
    box->setMaxVisibleItems(rows);
    // Styles that open the list as a menu over the box ignore the row limit and show every
    // item; the plain list view keeps it.
    box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
}

int selectedRow(const QListView* list) {
    const QModelIndex current = list->currentIndex();
    // The current item can be valid without being selected; that case also returns -1.
    if (!current.isValid() || !list->selectionModel()->isSelected(current)) {
        return -1;
    }
    return current.row();
}

}  // namespace toolkit
