#pragma once

#include <QDialog>

#include <cstddef>
#include <string>
#include <vector>

#include "toolkit/core/list_search.h"
#include "waterbook/core/site_tree.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace waterbook {

// The site tree picker, "Справочник "Водохозяйственные участки" (выбор)": the tree of
// "VHU.tvf", a search, and the choice of a site into the main window's site text.
class TfmSp_VHU : public QDialog {
    Q_OBJECT

  public:
    // `siteText` is the main window's site text: read at activation, replaced when the
    // user chooses another site.
    TfmSp_VHU(std::string& siteText, std::string listKind, std::string directoriesFolder,
              QWidget* parent = nullptr);

    void FormActivate();
    void TVChange();   // the enable check of Brun
    void BrunClick();  // choose
    void BpClick();
    void BppClick();

    // The node texts in tree order, as shown.
    const std::vector<std::string>& nodeList() const { return nodeList_; }

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fillTree(const SiteTree& tree);
    void selectNode(std::size_t position);
    toolkit::ListSearch::EntryText nodeText() const;
    void showSearch(const toolkit::SearchOutcome& outcome);
    QTreeWidgetItem* selectedItem() const;

    std::string& siteText_;
    std::string listKind_;
    std::string folder_;
    std::vector<std::string> nodeList_;
    std::vector<QTreeWidgetItem*> items_;  // in tree order
    toolkit::ListSearch search_;
    bool activated_ = false;

    QTreeWidget* TV;
    QLineEdit* EP;
    QPushButton* Bp;
    QPushButton* Bpp;
    QLabel* Linf;
    QPushButton* Brun;
};

}  // namespace waterbook
