/*
 * Lays out a ListExportTable on printer pages and paints it, for the preview and for the printer
 * alike. geometryOf works out, from the printer's resolution and the table's text widths, how many
 * rows fit on a page and how the width is split among the columns. The page count and the painting
 * both use that one geometry, so the preview, the range check and the printed pages agree. Each
 * page repeats the title and the column captions, with a rule under them, and ends with a "page n
 * of m" footer.
 */
#include "toolkit/gui/list_print.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <vector>

#include "toolkit/core/cp1251.h"
#include "toolkit/gui/qt_text.h"
#include "toolkit/gui/screen_fit.h"

namespace toolkit {

namespace {

constexpr int kFontPoints = 9;
// Caps a column's share of the width, so one long text cannot squeeze the other columns away.
constexpr std::size_t kMaxColumnCharacters = 60;

// Where everything goes on a page, in the printer's device pixels.
struct PageGeometry {
    QRect paper;  // the printable area inside the margins
    int lineHeight;
    int headingHeight;  // title and column captions
    int footerHeight;
    int rowsPerPage;
    std::vector<int> columnLeft;  // from paper.left()
    std::vector<int> columnWidth;
    std::vector<std::size_t> columns;  // indexes into the table's columns
};

QFont listFont(bool bold = false) {
    QFont font(QStringLiteral("Liberation Sans"), kFontPoints);
    font.setBold(bold);
    return font;
}

PageGeometry geometryOf(const ListExportTable& table, QPrinter& printer) {
    PageGeometry page;
    // The painter's origin is the top-left corner of the printable area, so the rectangle is moved
    // there.
    page.paper = printer.pageLayout().paintRectPixels(printer.resolution());
    page.paper.moveTo(0, 0);
    const QFontMetrics metrics(listFont(), &printer);
    // A line is 1.25 times the font's spacing: spacing 100 gives 125.
    page.lineHeight = metrics.lineSpacing() + metrics.lineSpacing() / 4;
    page.headingHeight = page.lineHeight * 3;
    page.footerHeight = page.lineHeight * 2;
    // For example, paper 6000 high with 125-pixel lines: (6000 − 375 − 250) / 125 = 43 rows. A
    // page too small for that still gets one row.
    page.rowsPerPage = std::max(
        1, (page.paper.height() - page.headingHeight - page.footerHeight) / page.lineHeight);

    // An empty printedColumns means every header column is printed, in order.
    page.columns = table.printedColumns;
    if (page.columns.empty()) {
        for (std::size_t i = 0; i < table.header.size(); ++i) {
            page.columns.push_back(i);
        }
    }
    const std::vector<std::size_t> widths = columnTextWidths(table);
    std::size_t total = 0;
    std::vector<std::size_t> shares;
    for (const std::size_t column : page.columns) {
        // Each share is clamped to between 4 and 60 characters; a column with no measured width
        // counts as 4.
        const std::size_t share = std::clamp<std::size_t>(
            column < widths.size() ? widths[column] : 0, 4, kMaxColumnCharacters);
        shares.push_back(share);
        total += share;
    }
    int left = 0;
    for (const std::size_t share : shares) {
        // Shares become pixels in proportion; 64-bit math keeps the product from overflowing. With
        // paper 4000 wide and shares 10 and 30, the widths are 1000 and 3000. Rounding down keeps
        // the sum within the paper.
        const int width = static_cast<int>(static_cast<long long>(page.paper.width()) *
                                           static_cast<long long>(share) /
                                           static_cast<long long>(std::max<std::size_t>(total, 1)));
        page.columnLeft.push_back(left);
        page.columnWidth.push_back(width);
        left += width;
    }
    return page;
}

int pageCountOf(const ListExportTable& table, const PageGeometry& page) {
    const auto rows = static_cast<int>(table.rows.size());
    // Rounds up: 87 rows at 43 per page gives 3 pages. An empty table still gets one page, for its
    // title and captions.
    return std::max(1, (rows + page.rowsPerPage - 1) / page.rowsPerPage);
}

void paintCells(QPainter& painter, const PageGeometry& page, int top,
                const std::vector<std::string>& cells) {
    const QFontMetrics metrics = painter.fontMetrics();
    // Each cell stops one average character short of its column's edge, which keeps a gap between
    // columns.
    const int gap = metrics.averageCharWidth();
    for (std::size_t i = 0; i < page.columns.size(); ++i) {
        const std::size_t column = page.columns[i];
        // Cells a short row lacks are left blank.
        if (column >= cells.size()) {
            continue;
        }
        const int width = std::max(0, page.columnWidth[i] - gap);
        const QString text = metrics.elidedText(toQString(cells[column]), Qt::ElideRight, width);
        painter.drawText(QRect(page.paper.left() + page.columnLeft[i], top, width, page.lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

void paintPage(QPainter& painter, const ListExportTable& table, const PageGeometry& page,
               int number, int count) {
    const int left = page.paper.left();
    const int width = page.paper.width();
    painter.setFont(listFont(true));
    painter.drawText(
        QRect(left, page.paper.top(), width, page.lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(toQString(table.title), Qt::ElideRight, width));
    // The captions go half a line below the title and end at 2.5 lines down, where the rule is
    // drawn; rows start at headingHeight, 3 lines down.
    const int captionsTop = page.paper.top() + page.lineHeight + page.lineHeight / 2;
    paintCells(painter, page, captionsTop, table.header);
    const int lineY = captionsTop + page.lineHeight;
    painter.drawLine(left, lineY, left + width, lineY);

    painter.setFont(listFont());
    // Page numbers start at 1: with 43 rows per page, page 2 shows rows 43 to 85.
    const std::size_t first =
        static_cast<std::size_t>(number - 1) * static_cast<std::size_t>(page.rowsPerPage);
    const std::size_t last =
        std::min(table.rows.size(), first + static_cast<std::size_t>(page.rowsPerPage));
    int top = page.paper.top() + page.headingHeight;
    for (std::size_t row = first; row < last; ++row) {
        paintCells(painter, page, top, table.rows[row]);
        top += page.lineHeight;
    }

    const QString footer = toQString(cp1251("Страница ")) + QString::number(number) +
                           toQString(cp1251(" из ")) + QString::number(count);
    // The footer takes the last line of the paper, inside the footerHeight kept free of rows.
    painter.drawText(QRect(left, page.paper.bottom() - page.lineHeight, width, page.lineHeight),
                     Qt::AlignHCenter | Qt::AlignVCenter, footer);
}

}  // namespace

void setUpListPrinter(QPrinter& printer) {
    // A4 portrait with 15 mm margins all round; geometryOf measures its pages from this layout.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    printer.setDocName(QStringLiteral("list"));
}

int listPageCount(const ListExportTable& table, QPrinter& printer) {
    return pageCountOf(table, geometryOf(table, printer));
}

bool printList(const ListExportTable& table, QPrinter& printer) {
    const PageGeometry page = geometryOf(table, printer);
    const int count = pageCountOf(table, page);
    int from = 1;
    int to = count;
    // A fromPage of 0 means no range was chosen, so every page is printed. Otherwise the range is
    // clamped to the real pages: 5 to 9 on a 3-page list prints page 3 only. A toPage of 0 means
    // up to the last page.
    if (printer.fromPage() > 0) {
        from = std::clamp(printer.fromPage(), 1, count);
        to = std::clamp(printer.toPage() > 0 ? printer.toPage() : count, from, count);
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    for (int number = from; number <= to; ++number) {
        // A new sheet is started before every page after the first; a failure there stops printing
        // and returns false.
        if (number > from && !printer.newPage()) {
            return false;
        }
        paintPage(painter, table, page, number, count);
    }
    return painter.end();
}

void previewList(const ListExportTable& table, QWidget* parent) {
    // High resolution, so the preview shows what the printer would produce.
    QPrinter printer(QPrinter::HighResolution);
    setUpListPrinter(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("listPrintPreview"));
    dialog.setWindowTitle(toQString(cp1251("Печать списка")));
    dialog.adjustSize();
    fitSizeToScreen(&dialog);
    // The preview repaints through printList whenever it needs pages. Capturing `table` by
    // reference holds because exec keeps this function running while the dialog is open.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&table](QPrinter* target) { printList(table, *target); });
    dialog.exec();
}

}  // namespace toolkit
