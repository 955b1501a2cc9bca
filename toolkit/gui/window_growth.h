#pragma once

#include <QSize>

class QWidget;

namespace toolkit {

// Lets a main window whose controls stand at fixed places of a design size grow (also
// maximized): the list takes the extra width and height; the controls below the list move
// down with the bottom edge, and those of them that start at `rightFrom` or further right
// also move right with the right edge; the controls right of the list move right; the rest
// stay where they are. The design size is the window's minimum. Call it once every control
// stands at its place in the design.
void letWindowGrow(QWidget* window, QWidget* list, QSize design, int rightFrom);

}  // namespace toolkit
