#pragma once

#include <QSize>

#include <functional>
#include <string>
#include <vector>

#include "toolkit/core/list_export_table.h"
#include "toolkit/gui/window_bands.h"

class QWidget;

// What both programs' main windows do around their own controls: they grow with the list
// and shrink to small screens (rows wrap, details scroll), carry the list commands, show the
// version box on a right click over their free area, run their closing work once, stand in the
// middle of the screen and run their start-up once they are first shown.
namespace toolkit {

class StartUpTrigger;

struct MainWindowShell {
    const char* title = "";         // UTF-8
    QWidget* list = nullptr;        // the main list: it takes the space the window grows by
    QSize design;                   // the design size, the size the window opens at where it fits
    std::vector<WindowBand> bands;  // the design from top to bottom (the list's band grows)
    std::function<ListExportTable()> listTable;  // the list as shown, for Ctrl+S and Ctrl+P
    std::function<std::string()> versionText;    // the version box's text (Windows-1251)
    std::function<void()> closing;               // the first close of the window, however it comes
    std::function<void()> startUp;               // the window's start-up (FormActivate)
};

// Names the window "fmMain" and gives it its title. Call once every control stands at its
// place in the design. The returned trigger belongs
// to `window`; the start-up marks it done when it runs some other way.
StartUpTrigger* setUpMainWindow(QWidget& window, MainWindowShell shell);

}  // namespace toolkit
