#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QComboBox;
class QEvent;
class QFont;
class QLabel;
class QListView;
class QPushButton;
class QToolButton;

// The pieces every fixed-layout form of the programs is built from: controls placed at the
// positions of the offices' forms under the names their handlers use, the Enter key, the
// tab order, and the selected row of a list.
namespace toolkit {

template <typename Widget>
Widget* makeWidget(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* widget = new Widget(parent);
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A one-line caption (17 pixels high); `text` is UTF-8 and may be empty.
QLabel* makeCaption(QWidget* parent, const char* name, int left, int top, int width,
                    const char* text = "");
// A push button with a UTF-8 caption.
QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, int left, int top,
                        int width, int height);

// Whether the event is a press of Enter, on the main keyboard or the keypad.
bool isEnterKey(const QEvent* event);

// Enter on `widget` runs `handler` and goes no further.
void onEnterKey(QWidget* widget, std::function<void()> handler);

// A caption in bold red, for the warnings of a form.
QLabel* makeWarningCaption(QWidget* parent, const char* name, int left, int top, int width);

// The settings button "Bconf" (32 by 32, "Настройка" as its tip).
QToolButton* makeSettingsButton(QWidget* parent, int left, int top);

// Tab moves through the widgets in the order given.
void chainTabOrder(std::initializer_list<QWidget*> order);

// The row of the list's current item when it is selected, otherwise -1.
int selectedRow(const QListView* list);

// The fixed-pitch font of the lists whose texts are padded with blanks into columns.
QFont fixedPitchFont();

// A drop-down list that opens with at most `rows` rows (and a scroll bar), in every style.
void limitDropDown(QComboBox* box, int rows);

}  // namespace toolkit
