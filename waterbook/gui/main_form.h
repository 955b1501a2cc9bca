#pragma once

#include <QWidget>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/list_search.h"
#include "waterbook/core/main_window_logic.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;
class QToolButton;

namespace toolkit {
class StartUpTrigger;
class TableWatch;
}  // namespace toolkit

namespace waterbook {

// The main window of waterbook, "Справочник водных объектов": the site, the details of the
// selected water body, the list LB, search, filter and order, and the commands. The
// handlers keep the names of the offices' program and call MainWindowLogic; the version box
// (FormMouseUp) and the close (FormClose) go through toolkit::setUpMainWindow.
class TfmMain : public QWidget {
    Q_OBJECT

  public:
    explicit TfmMain(std::vector<std::string> arguments, QWidget* parent = nullptr);
    ~TfmMain() override;

    // The start-up: the settings, the tables (built or imported with "NEW"), the site of the
    // command line, then the list or the site picker. It runs when the window first shows
    // or activates, and again after a save in the settings dialog.
    void FormActivate();
    // Whether the start-up has run since the window came up, and how many times it ran.
    bool startedUp() const { return startUps_ > 0; }
    int startUps() const { return startUps_; }

    // Handlers.
    void BrunClick();
    void LBClick();
    void BpClick();
    void BppClick();
    void CBfilClick();
    void CBsortClick();
    void BexitClick(QObject* sender);
    void BVHUClick(QObject* sender);
    void BconfClick();

    MainWindowLogic& logic() { return logic_; }
    const std::vector<std::string>& rowList() const { return rows_; }

  private:
    void buildControls();
    void showLabels(const DetailLabels& labels);
    void setRows(std::vector<std::string> rows, const std::vector<std::string>& visible);
    int selectedRow() const;
    void selectRow(int row);
    void showFound(std::size_t row);
    toolkit::ListSearch::EntryText rowText() const;
    void showSearch(const toolkit::SearchOutcome& outcome);
    void showSiteText();
    void clearListNotes();
    void openSitePicker();
    // The list read again after another program changed the table (toolkit::TableWatch).
    bool reloadList();
    // The selected row's water body is no longer in the list read again: nothing stays
    // selected (the watch's move to a neighbouring row is undone), the details are cleared and
    // the note says why.
    void dropGoneSelection();

    MainWindowLogic logic_;
    std::vector<std::string> rows_;  // the row list, in step with LB
    toolkit::ListSearch search_;
    int startUps_ = 0;
    toolkit::StartUpTrigger* startUpTrigger_;
    toolkit::TableWatch* watch_;
    bool filling_ = false;
    // The list was read again without the selected row: the watch's coming move of the
    // current row to a neighbour is undone (dropGoneSelection).
    bool selectionGone_ = false;
    bool goneNoteShown_ = false;  // Linf says the selected row was deleted elsewhere

    QLabel* Label1;
    QLineEdit* EVHU;
    QPushButton* BVHU;
    QPushButton* BxVHU;
    QLabel* Ltip1;
    QLabel* Lcat;
    QLabel* Ltip;
    QLabel* Lntom;
    QLabel* Lvtom;
    QLabel* Lnomvo;
    QLabel* Ldop;
    QLabel* Lmest;
    QLabel* Lvpad;
    QLabel* Lgvk;
    QLabel* Lnew;
    QPlainTextEdit* Memo1;
    QListView* LB;
    QStringListModel* model_;
    QLineEdit* EP;
    QPushButton* Bp;
    QPushButton* Bpp;
    QLabel* Linf;
    QCheckBox* CBsort;
    QCheckBox* CBfil;
    QToolButton* Bconf;
    QPushButton* Brun;
    QPushButton* BitBtn2;
    QPushButton* Bexit;
};

}  // namespace waterbook
