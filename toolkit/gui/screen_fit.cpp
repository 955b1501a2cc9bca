/*
 * Sizes and places windows inside the available area of their screen, counting the frame the
 * window manager adds around them. frameRoom uses the real frame once it is known and an estimate
 * before that. titleBarWidth estimates how wide a title bar must be for its text. The fitting and
 * placing functions and both keepTitleWhole overloads build on these measures.
 */
#include "toolkit/gui/screen_fit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace toolkit {
namespace {

int titleBarHeight(const QWidget* window) {
    return std::max(24, window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
}

}  // namespace

QSize frameRoom(const QWidget* window) {
    if (window->isVisible()) {
        const QSize shown = window->frameGeometry().size() - window->geometry().size();
        // A shown window whose frame is not known yet reports zero on both sides, so the estimate
        // is used instead.
        if (shown.width() > 0 || shown.height() > 0) {
            return shown;
        }
    }
    // For example, a 24-pixel title bar gives {8, 32}.
    return {8, titleBarHeight(window) + 8};
}

QRect availableArea(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // Without any screen, a 1024×768 area is assumed.
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void fitSizeToScreen(QWidget* window) {
    // For example, an area of 1280×720 and a frame of {8, 32} leave 1272×688, so a 1400×600 window
    // becomes 1272×600.
    const QSize room = availableArea(window).size() - frameRoom(window);
    // The least size is lowered first, because Qt would otherwise hold the resize at a minimum
    // that is larger.
    window->setMinimumSize(window->minimumSize().boundedTo(room));
    window->resize(window->size().boundedTo(room));
}

void placeOnScreen(QWidget* window) {
    fitSizeToScreen(window);
    const QRect area = availableArea(window);
    const QSize outer = window->size() + frameRoom(window);
    // The max(0, …) puts a window larger than the area at the area's top-left corner instead of
    // off the screen.
    const QPoint topLeft(area.x() + std::max(0, (area.width() - outer.width()) / 2),
                         area.y() + std::max(0, (area.height() - outer.height()) / 2));
    window->move(topLeft);
}

int titleBarWidth(const QWidget* window, const QString& title) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    // the window's icon and its three buttons beside the text
    return QFontMetrics(bold).horizontalAdvance(title) + 4 * titleBarHeight(window) + 16;
}

void keepTitleWhole(QWidget* dialog) {
    const int room = availableArea(dialog).width() - frameRoom(dialog).width();
    const int wanted = std::min(room, titleBarWidth(dialog, dialog->windowTitle()));
    // This only widens the dialog and never narrows it.
    if (dialog->minimumWidth() < wanted) {
        dialog->setMinimumWidth(wanted);
    }
}

void keepTitleWhole(QMessageBox* box) {
    const int room = availableArea(box).width() - frameRoom(box).width();
    const int wanted = titleBarWidth(box, box->windowTitle());
    if (wanted > room) {
        box->setText(box->windowTitle() + QStringLiteral("\n\n") + box->text());
    }
    // a message box takes its width from its layout: a row as wide as the title
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const QMargins margins = grid->contentsMargins();
        const int width = std::min(room, wanted) - margins.left() - margins.right();
        // This adds a spacer row across every column below the existing rows, at least as wide as
        // the title. It is capped at the screen room, less the layout's margins.
        grid->addItem(
            new QSpacerItem(std::max(0, width), 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
}

}  // namespace toolkit
