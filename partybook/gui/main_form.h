#pragma once

#include <QWidget>

#include <cstddef>
#include <string>
#include <vector>

#include "partybook/core/main_window_logic.h"
#include "toolkit/core/list_search.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QToolButton;

namespace toolkit {
class StartUpTrigger;
}

namespace partybook {

struct DetailLabels;
class RowListModel;

// The main window of partybook, "Справочник физических и юридических лиц": the
// administration and region filters, the list LB of water users, the details of the
// selected one, search, name filter and order, and the commands. The handlers keep the
// names of the offices' program and call MainWindowLogic and the core routines; the version
// box (FormMouseUp) and the close (FormClose) go through toolkit::setUpMainWindow.
class TfmMain : public QWidget {
    Q_OBJECT

  public:
    explicit TfmMain(std::vector<std::string> arguments, QWidget* parent = nullptr);
    ~TfmMain() override;

    // The start-up: the settings, INN.DBF and the filters, then the list. It runs when the
    // window first shows or activates, and again after a save in the settings dialog.
    void FormActivate();
    // Whether the start-up has run since the window came up.
    bool startedUp() const { return startedUp_; }

    // Handlers.
    void loadList();
    void LBClick();
    void BpClick();
    void BppClick();
    void CBfilClick();
    void CBBClick(int index);
    void CBRClick(int index);
    void BbdelClick();
    void BrdelClick();
    void CBsortClick();
    void CBRsortClick();
    void BitBtn2Click();
    void BexitClick();
    void BcorrClick();
    void BconfClick();

    MainWindowLogic& logic() { return logic_; }
    const RowList& rowList() const;
    // Whether the window was closed (its shutdown ran).
    bool closed() const { return closed_; }

  private:
    void buildControls();
    void connectHandlers();
    void showBoxes();
    void fillRegionBox();
    void showLabels(const DetailLabels& labels);
    int selectedRow() const;
    void selectRow(int row);
    toolkit::ListSearch::EntryText searchedText() const;
    void showSearch(const toolkit::SearchOutcome& outcome);
    void closeWith(WindowAfter after);
    // The list read again after another program changed INN.DBF (toolkit::TableWatch).
    bool reloadList();
    // The selected row's record is no longer in the list read again: nothing stays selected
    // (the watch's move to a neighbouring row is undone), the details are cleared and the note
    // says why.
    void dropGoneSelection();

    MainWindowLogic logic_;
    toolkit::ListSearch search_;
    bool startedUp_ = false;
    toolkit::StartUpTrigger* startUpTrigger_;
    bool filling_ = false;
    // The list was read again without the selected row: the watch's coming move of the
    // current row to a neighbour is undone (dropGoneSelection).
    bool selectionGone_ = false;
    bool goneNoteShown_ = false;  // Linf says the selected row was deleted elsewhere
    bool closed_ = false;

    QLabel* Label1;
    QComboBox* CBB;
    QPushButton* Bbdel;
    QLabel* Label2;
    QComboBox* CBR;
    QPushButton* Brdel;
    QCheckBox* CBRsort;
    QLabel* Lpname;
    QLabel* Linn;
    QLabel* Lokpo;
    QLabel* Lokpf;
    QLabel* Lokfs;
    QLabel* Lokved;
    QLabel* Lokonx;
    QLabel* Logrn;
    QLabel* Ltip;
    QLabel* Luadr;
    QLabel* Lfadr;
    QLabel* Lerr;
    QListView* LB;
    RowListModel* model_;
    QListWidget* sp_bvu0;
    QLineEdit* EP;
    QPushButton* Bp;
    QPushButton* Bpp;
    QLabel* Linf;
    QCheckBox* CBsort;
    QCheckBox* CBfil;
    QToolButton* Bconf;
    QPushButton* Bnew;
    QPushButton* Bcorr;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* Bexit;
};

}  // namespace partybook
