#pragma once

#include <optional>
#include <string>

// What the logic of both programs asks of the user interface: message boxes, Yes/No
// confirmations, the file-open dialog, the busy cursor and progress of long work. The
// logic calls the process-wide current instance (`ui()`); the programs install the Qt
// implementation, tests a recording one with scripted answers. All texts are Windows-1251.
namespace toolkit {

// The window that owns a dialog. The Qt implementation takes it as a QWidget*; null means
// the active window.
using WindowHandle = void*;

// A file-open dialog. `filter` is a list of caption and pattern pairs joined by "|"
// ("Dbase|*.DBF;*.MDX|TST|*.TST"); `filterIndex` counts the pairs from 1.
struct FileRequest {
    std::string initialFolder;
    std::string filter;
    int filterIndex = 1;
    std::string fileName;  // preset in the file-name box
    // What is chosen: an existing file; a folder only (an empty one too: the dialog shows an
    // empty name box and answers the folder followed by "/" and `fileName`); or the name of a
    // file to write (it need not exist; `fileName` is the proposed name).
    enum class Kind { ExistingFile, Folder, NewFile };
    Kind kind = Kind::ExistingFile;
    WindowHandle owner = nullptr;
};

class UiServices {
  public:
    virtual ~UiServices() = default;

    // A modal box with an OK button.
    virtual void showInfo(const std::string& text) = 0;
    virtual void showError(const std::string& text) = 0;
    // A modal box with Yes and No; true only for Yes (closing the box counts as No).
    virtual bool confirm(const std::string& text) = 0;
    // The chosen file's full path, or nothing when the user cancels.
    virtual std::optional<std::string> chooseFile(const FileRequest& request) = 0;
    // The busy cursor; calls nest, each begin is matched by one end.
    virtual void beginBusy() = 0;
    virtual void endBusy() = 0;
    // Progress of long work (index builds, restructure, imports): `stage` names the work,
    // `percent` runs from 0 to 100; endProgress hides the report.
    virtual void showProgress(const std::string& stage, int percent) = 0;
    virtual void endProgress() = 0;
    // A wait for what another workstation or program holds (a lock of a shared table), called
    // again and again while it lasts: `text` says what is waited for and for how long. The
    // first call brings up a box that lets the user stop waiting; every call returns false
    // once the user has asked to stop. The box goes by itself when the waiting is over (the Qt
    // services: the first time the event loop runs outside this call, and before any other
    // box comes up).
    virtual bool showWaiting(const std::string& text) = 0;
};

// The process-wide current instance. Until one is installed, a plain implementation writes
// messages to the standard error stream, answers No and cancels file choices.
UiServices& ui();

// Installs `services` (null restores the plain implementation) and returns the previous one.
UiServices* setUi(UiServices* services);

// Installs an instance for the lifetime of the guard.
class ScopedUi {
  public:
    explicit ScopedUi(UiServices& services) : previous_(setUi(&services)) {}
    ~ScopedUi() { setUi(previous_); }
    ScopedUi(const ScopedUi&) = delete;
    ScopedUi& operator=(const ScopedUi&) = delete;

  private:
    UiServices* previous_;
};

// The busy cursor for the lifetime of the guard.
class BusyCursor {
  public:
    BusyCursor() { ui().beginBusy(); }
    ~BusyCursor() { ui().endBusy(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace toolkit
