#include <QApplication>
#include <QMainWindow>

#include "toolkit/gui/qt_ui_services.h"

// Program entry: creates the main window and runs the event loop.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    toolkit::QtUiServices ui;
    toolkit::ScopedUi installed(ui);
    QMainWindow window;
    window.setObjectName("fmMain");
    window.setWindowTitle(QString::fromUtf8("Справочник физических и юридических лиц"));
    window.show();
    return app.exec();
}
