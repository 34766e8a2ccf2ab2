// The table adapter and the grid widget, offscreen: roles, edits, keys, selection, printing.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/print_dialog.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_printer.h"
#include "platform/grid/grid_table_model.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "tests/support/drawn_texts.h"

using namespace korvane::platform::grid;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "grid_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

}  // namespace

TEST(GridTableModel, RolesHeadingsAndEdits) {
    app();
    Workbook book;
    GridTableModel model(&book);
    book.setEntry(1, 1, "12.5");
    book.setEntry(1, 2, "text");
    book.setColumnHeading(2, "Name");
    // The rows in use (none yet, the active cell in row 1) and the margin below them.
    EXPECT_EQ(model.rowCount(), 1 + GridTableModel::kRowMargin);
    EXPECT_EQ(model.columnCount(), kMaxColumns);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "12.5");
    EXPECT_EQ(
        model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
        Qt::AlignRight);
    EXPECT_EQ(
        model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
        Qt::AlignLeft);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "A");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model.headerData(27, Qt::Horizontal).toString(), "AB");
    EXPECT_EQ(model.headerData(4, Qt::Vertical).toString(), "5");

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(model.index(2, 0), "=A1*2"));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(model.data(model.index(2, 0), Qt::EditRole).toString(), "=A1*2");
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "25");
    // Protected cells refuse edits.
    book.setProtected(true);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 0), "1"));
    EXPECT_EQ(book.number(1, 1), 12.5);

    CellStyle shade;
    shade.fillColour = 0xFFE0E0E0;
    book.setProtected(false);
    book.applyStyle(CellRange{4, 1, 4, 3}, shade, kStyleFillColour);
    EXPECT_TRUE(model.data(model.index(3, 2), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(model.data(model.index(4, 2), Qt::BackgroundRole).isValid());
}

// The flags answer as the workbook's own test of editing does: every cell of an unprotected
// sheet, and on a protected one only the cells a format unlocks, sheet by sheet.
TEST(GridTableModel, EditableFlagsFollowProtection) {
    app();
    Workbook book;
    ASSERT_TRUE(book.insertSheets(2, 1));
    book.setCurrentSheet(1);
    GridTableModel model(&book);
    book.setEntry(1, 1, "5");
    CellStyle open;
    open.locked = false;
    book.applyStyle(CellRange{2, 2, 3, 2}, open, kStyleLocked);
    const auto editable = [&](int32_t row, int32_t column) {
        return bool(model.flags(model.index(row - 1, column - 1)) & Qt::ItemIsEditable);
    };
    const CellRef cells[] = {{1, 1}, {2, 2}, {3, 2}, {4, 2}, {1, 30}};
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "protected" : "unprotected");
        book.setProtected(on);
        for (const CellRef& c : cells) {
            SCOPED_TRACE(c.row * 100 + c.column);
            const Qt::ItemFlags f = model.flags(model.index(c.row - 1, c.column - 1));
            EXPECT_TRUE(f & Qt::ItemIsSelectable);
            EXPECT_TRUE(f & Qt::ItemIsEnabled);
            EXPECT_EQ(editable(c.row, c.column), book.isCellEditable(c.row, c.column));
            EXPECT_EQ(editable(c.row, c.column), !on || (c.column == 2 && c.row <= 3));
        }
    }
    // The other sheet keeps its own protection: unprotected while the first is protected.
    book.setCurrentSheet(2);
    EXPECT_TRUE(editable(1, 1));
    book.setProtected(true);
    EXPECT_FALSE(editable(1, 1));
    EXPECT_FALSE(model.flags(QModelIndex()) & Qt::ItemIsEnabled);
}

TEST(GridWidget, LargeSheetKeysSelectionAndClipboard) {
    app();
    Workbook book;
    for (int32_t r = 1; r <= 1000000; r += 999)
        book.current().setContent(
            r, 20, CellContent{ValueKind::Number, double(r), {}, {}, FormulaError::None, 0});
    book.setNumber(1000000, 20, 7);
    GridWidget grid(&book);
    grid.resize(800, 600);
    grid.show();
    QApplication::setActiveWindow(&grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    grid.goToCell(1000000, 20);
    QApplication::processEvents();
    EXPECT_GT(grid.firstVisibleRow(), 999000);
    EXPECT_EQ(book.activeCell(), (CellRef{1000000, 20}));

    // The host sees keys first and may swallow them.
    grid.goToCell(5, 2);
    int seen = 0;
    grid.table()->keyDown = [&](int& key, int) {
        seen = key;
        if (key == 13) key = 0;
    };
    QTest::keyClick(grid.table(), Qt::Key_Return);
    EXPECT_EQ(seen, 13);
    EXPECT_EQ(book.activeCell(), (CellRef{5, 2}));
    grid.table()->keyDown = nullptr;
    QTest::keyClick(grid.table(), Qt::Key_Return);
    EXPECT_EQ(book.activeCell(), (CellRef{6, 2}));
    // Delete never clears by itself.
    book.setEntry(6, 2, "keep");
    QTest::keyClick(grid.table(), Qt::Key_Delete);
    EXPECT_EQ(book.formattedText(6, 2), "keep");

    // Typing into a cell is a user edit, announced before it is stored.
    QSignalSpy edited(&grid, &GridWidget::cellEdited);
    grid.goToCell(3, 1);
    QTest::keyClick(grid.table(), Qt::Key_4);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), "2");
    grid.commitEdit();
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(book.number(3, 1), 42);

    QSignalSpy right(&grid, &GridWidget::rightClicked);
    QTest::mouseClick(grid.table()->viewport(), Qt::RightButton, {}, QPoint(30, 30));
    EXPECT_EQ(right.count(), 1);

    // Selections made in the view reach the workbook, ranges in order.
    auto* sel = grid.table()->selectionModel();
    auto* model = grid.table()->model();
    sel->select(QItemSelection(model->index(0, 0), model->index(9, 0)),
                QItemSelectionModel::ClearAndSelect);
    sel->select(QItemSelection(model->index(0, 2), model->index(9, 2)),
                QItemSelectionModel::Select);
    EXPECT_EQ(book.selectionText(), "A1:A10,C1:C10");
    // And back.
    book.setSelection(2, 2, 4, 3);
    EXPECT_EQ(sel->selectedIndexes().size(), 6);

    book.setEntry(1, 1, "a");
    book.setEntry(1, 2, "b");
    book.setSelection(1, 1, 1, 2);
    grid.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a\tb\r\n");
    book.setSelection(8, 1, 8, 1);
    grid.paste();
    EXPECT_EQ(book.formattedText(8, 2), "b");

    // Sheet tabs follow the workbook.
    book.insertSheets(2, 1);
    EXPECT_EQ(book.currentSheet(), 2);
    EXPECT_EQ(grid.findChild<QTabBar*>()->count(), 2);
    book.setColumnWidth(1, 1, 150);
    EXPECT_EQ(grid.table()->horizontalHeader()->sectionSize(0), 150);
}

// A sheet's view holds the rows in use and a margin, not a record for each of the million rows
// a sheet may hold, and grows as the user goes down: by cells written below, by the keys and
// the scroll bar, and to the sheet's last row by Go To. A whole column selected by its heading
// is the sheet's whole column.
TEST(GridWidget, RowsShownFollowTheUsedRowsAndGrowToTheLastRow) {
    app();
    constexpr int32_t margin = GridTableModel::kRowMargin;
    Workbook book;
    book.setEntry(5000, 2, "x");
    book.setRowHeight(7000, 7000, 30);
    GridWidget grid(&book);
    grid.resize(800, 600);
    grid.show();
    QApplication::setActiveWindow(&grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    QAbstractItemModel* model = grid.table()->model();
    QHeaderView* rows = grid.table()->verticalHeader();
    EXPECT_EQ(model->rowCount(), 7000 + margin);
    EXPECT_EQ(rows->count(), 7000 + margin);
    EXPECT_EQ(rows->sectionSize(7000 - 1), 30);
    // Cells written below the rows shown.
    book.setEntry(20000, 1, "y");
    EXPECT_EQ(model->rowCount(), 20000 + margin);
    // Down the keys: the view grows before its end is reached.
    grid.goToCell(20000 + margin - 3, 1);
    for (int k = 0; k < 10; ++k) QTest::keyClick(grid.table(), Qt::Key_Down);
    EXPECT_EQ(book.activeCell(), (CellRef{20000 + margin + 7, 1}));
    EXPECT_GE(model->rowCount(), 20000 + 2 * margin);
    // The scroll bar at its end.
    const int before = model->rowCount();
    grid.table()->verticalScrollBar()->setValue(grid.table()->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_GT(model->rowCount(), before);
    // Go To the sheet's last row, as its dialog sets the active cell, and Ctrl+End back.
    book.setActiveCell(kMaxRows, 3);
    QApplication::processEvents();
    EXPECT_EQ(model->rowCount(), kMaxRows);
    EXPECT_EQ(grid.table()->currentIndex().row(), kMaxRows - 1);
    EXPECT_GT(grid.firstVisibleRow(), kMaxRows - 100);
    QTest::keyClick(grid.table(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(book.activeCell(), (CellRef{20000, 2}));

    // A new book's view; a column selected by its heading is the whole column of the sheet.
    Workbook empty;
    GridWidget fresh(&empty);
    fresh.resize(800, 600);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    EXPECT_EQ(fresh.table()->model()->rowCount(), 1 + margin);
    fresh.table()->clearSelection();
    fresh.table()->selectColumn(2);
    ASSERT_EQ(empty.selectionCount(), 1);
    EXPECT_EQ(empty.selectionRange(0), (CellRange{1, 3, kMaxRows, 3}));
    // And back: a whole column set by the workbook shows to the end of the rows shown.
    empty.setSelection(1, 2, kMaxRows, 2);
    EXPECT_EQ(fresh.table()->selectionModel()->selectedIndexes().size(), 1 + margin);
    EXPECT_EQ(fresh.table()->model()->rowCount(), 1 + margin);
    // A dialog's grid keeps the rows it is given.
    fresh.setExtent(12, 4);
    empty.setActiveCell(500, 1);
    EXPECT_EQ(fresh.table()->model()->rowCount(), 12);
}

// Frozen panes as the user reads them: after scrolling down and across, the frozen rows still
// show rows 1-2 at the top of the cells, across the columns the table shows; the frozen column
// still shows column A beside the rows the table shows; their corner shows A1:A2. Kept through
// the workbook file, and gone when the sheet unfreezes.
TEST(GridWidget, FrozenRowsAndColumnsStayWhileTheTableScrolls) {
    app();
    Workbook book;
    for (int32_t r = 1; r <= 300; ++r)
        for (int32_t c = 1; c <= 30; ++c)
            book.setEntry(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    book.setRowHeight(2, 2, 30);
    ASSERT_TRUE(book.setFrozen(2, 1));
    QByteArray file;
    ASSERT_TRUE(saveWorkbookBytes(book, file).ok);
    Workbook read;
    ASSERT_TRUE(loadWorkbookBytes(read, file).ok);
    for (Workbook* b : {&book, &read}) {
        GridWidget grid(b);
        grid.resize(700, 500);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        QTableView* table = grid.table();
        auto* top = grid.findChild<QTableView*>(QStringLiteral("frozenRows"));
        auto* left = grid.findChild<QTableView*>(QStringLiteral("frozenColumns"));
        auto* corner = grid.findChild<QTableView*>(QStringLiteral("frozenCorner"));
        ASSERT_TRUE(top && left && corner);
        // Down and across as the keys and the scroll bars take the user.
        grid.goToCell(150, 20);
        for (int k = 0; k < 3; ++k) QTest::keyClick(table, Qt::Key_PageDown);
        table->verticalScrollBar()->setValue(100);
        table->horizontalScrollBar()->setValue(8);
        QCoreApplication::processEvents();
        ASSERT_GT(table->rowAt(0), 50);
        ASSERT_GT(table->columnAt(0), 4);
        for (QTableView* pane : {top, left, corner}) EXPECT_TRUE(pane->isVisible());
        // The frozen rows: rows 1 and 2, over the top of the cells, as tall as the two rows.
        const QRect port = table->viewport()->geometry();
        EXPECT_EQ(top->viewport()->mapTo(table, QPoint(0, 0)).y(), port.y());
        EXPECT_EQ(top->viewport()->height(), table->rowHeight(0) + 30);
        EXPECT_EQ(top->rowAt(1), 0);
        EXPECT_EQ(top->rowAt(top->viewport()->height() - 1), 1);
        const int x = port.width() / 2;
        EXPECT_EQ(top->columnAt(x), table->columnAt(x));
        EXPECT_EQ(top->model()->index(0, top->columnAt(x)).data().toString(),
                  QStringLiteral("r1c%1").arg(table->columnAt(x) + 1));
        // The frozen column: column A beside the rows the table shows.
        EXPECT_EQ(left->viewport()->mapTo(table, QPoint(0, 0)).x(), port.x());
        EXPECT_EQ(left->viewport()->width(), table->columnWidth(0));
        EXPECT_EQ(left->columnAt(1), 0);
        const int y = port.height() / 2;
        EXPECT_EQ(left->rowAt(y), table->rowAt(y));
        // The corner stays at A1.
        EXPECT_EQ(corner->rowAt(1), 0);
        EXPECT_EQ(corner->columnAt(1), 0);
        // A right click in a pane opens the pop-up menu as one in the cells does, and leaves the
        // selection and the current cell as they are.
        QSignalSpy clicks(&grid, &GridWidget::rightClicked);
        const QModelIndex current = table->currentIndex();
        const QModelIndexList selected = table->selectionModel()->selectedIndexes();
        for (QTableView* pane : {top, left, corner, table}) {
            const QPoint at(5, 5);
            QTest::mouseClick(pane->viewport(), Qt::RightButton, {}, at);
            ASSERT_EQ(clicks.size(), 1) << pane->objectName().toStdString();
            EXPECT_EQ(clicks.takeFirst().at(0).toPoint(), pane->viewport()->mapToGlobal(at));
            EXPECT_EQ(table->currentIndex(), current);
            EXPECT_EQ(table->selectionModel()->selectedIndexes(), selected);
        }
        b->setFrozen(0, 0);
        QCoreApplication::processEvents();
        for (QTableView* pane : {top, left, corner}) EXPECT_FALSE(pane->isVisible());
        b->setFrozen(2, 1);
    }
}

TEST(GridPrinter, PrintsThePrintAreaToPdf) {
    app();
    QTemporaryDir dir;
    Workbook book;
    for (int r = 1; r <= 200; ++r) book.setNumber(r, 1, r);
    EXPECT_EQ(printRanges(book), (std::vector<CellRange>{CellRange{1, 1, 200, 1}}));
    book.setPrintArea("A1:A10,A50:A60");
    EXPECT_EQ(printRanges(book).size(), 2u);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    EXPECT_TRUE(printWorkbook(book, printer));
    QFile pdf(dir.filePath("out.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(
        bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "),
        2);
    Workbook empty;
    EXPECT_FALSE(printWorkbook(empty, printer));
}

TEST(GridPrinter, WithNoPrinterTheConfirmedDialogPrintsToAChosenPdfFile) {
    app();
    namespace dlg = korvane::platform::dialogs;
    QTemporaryDir dir;
    Workbook book;
    book.setNumber(1, 1, 5);
    dlg::ScopedScriptedPrintDialog print;
    dlg::ScopedScriptedFileDialogs files;
    // What the toolkit's printer is when none is installed: PDF, with no file to write.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    ASSERT_TRUE(dlg::NeedsOutputFile(printer));
    files->QueueCancel();
    print->QueuePrint();
    EXPECT_FALSE(dlg::ChoosePrinter(printer));
    files->QueueChoice(dir.filePath("sheet.pdf"));
    print->QueuePrint();
    ASSERT_TRUE(dlg::ChoosePrinter(printer));
    EXPECT_EQ(printer.outputFileName(), dir.filePath("sheet.pdf"));
    EXPECT_TRUE(printWorkbook(book, printer));
    EXPECT_TRUE(QFile::exists(dir.filePath("sheet.pdf")));
    ASSERT_EQ(files->Shown().size(), 2u);
    EXPECT_EQ(files->Shown()[1].nameFilters, QStringList{"PDF Files (*.pdf)"});

    // The grid's own Print goes the same way on a machine without printers.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is installed";
    GridWidget grid(&book);
    files->QueueChoice(dir.filePath("grid.pdf"));
    print->QueuePrint();
    EXPECT_TRUE(grid.printWithDialog());
    QFile pdf(dir.filePath("grid.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
}

// A date too wide for its column shows as "#" signs, as many as fit; one that fits is shown.
TEST(GridWidget, DateTooWideForItsColumnShowsHashes) {
    app();
    const QFontMetricsF m(QApplication::font());
    const QString date = QStringLiteral("1 Mar 1999");
    const int wide = int(std::ceil(m.horizontalAdvance(date)));
    EXPECT_EQ(DateTextThatFits(date, wide, m), date);
    const QString cut = DateTextThatFits(date, wide - 1, m);
    EXPECT_FALSE(cut.isEmpty());
    EXPECT_EQ(cut, QString(cut.size(), QLatin1Char('#')));
    EXPECT_LE(m.horizontalAdvance(cut), wide - 1);
    EXPECT_GT(m.horizontalAdvance(cut + QLatin1Char('#')), wide - 1);
    EXPECT_EQ(DateTextThatFits(date, 0, m), QStringLiteral("#"));
}

// A number wider than its column is drawn rounded to the digits that fit (in exponent form when
// its whole part does not fit) or, under a format of its own, as "#" signs: never cut short.
TEST(GridWidget, NumbersWiderThanTheirColumnAreRoundedNeverCut) {
    app();
    Workbook book;
    GridWidget grid(&book);
    grid.resize(900, 300);
    grid.show();
    GridTableView* view = grid.table();
    const QFontMetricsF metrics(view->font());
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // Each value in a column just wide enough for the text it should show (by hand: the value
    // to that many significant digits; 2^257 = 2.3158417847463239e77, R 4.2: sprintf("%.5g")).
    const struct {
        double value;
        const char* format;
        QString shown;
    } cases[] = {
        {123456789012345, "", "1.23457E+14"},
        {12345678.9, "", "12345679"},
        {0.000123456789123, "", "0.000123457"},
        {std::ldexp(1.0, 257), "", "2.3158E+77"},
        {-98765.4321, "", "-98765.4"},
        {123456789.25, "0.00", "#####"},
        {12.5, "", "12.5"},
    };
    int32_t column = 1;
    for (const auto& c : cases) {
        book.setNumber(1, column, c.value);
        if (*c.format) book.setNumberFormat(CellRange{1, column, 1, column}, c.format);
        // The text, its margins and the grid line.
        book.setColumnWidth(column, column,
                            int(std::ceil(metrics.horizontalAdvance(c.shown))) + 2 * margin + 1);
        ++column;
    }
    QApplication::processEvents();
    for (int32_t k = 0; k < column - 1; ++k) {
        SCOPED_TRACE(cases[k].shown.toStdString());
        const QString drawn = korvane::testing::DrawnCellText(view, view->model()->index(0, k));
        if (cases[k].shown.startsWith(u'#'))
            EXPECT_TRUE(!drawn.isEmpty() && drawn == QString(drawn.size(), u'#'))
                << drawn.toStdString();
        else
            EXPECT_EQ(drawn, cases[k].shown);
    }
    // At the default width, no number is drawn with an ellipsis, and each reads back near itself.
    for (int32_t k = 0; k < 5; ++k) book.setColumnWidth(k + 1, k + 1, kDefaultColumnWidth);
    QApplication::processEvents();
    for (int32_t k = 0; k < 5; ++k) {
        const QString drawn = korvane::testing::DrawnCellText(view, view->model()->index(0, k));
        SCOPED_TRACE(drawn.toStdString());
        EXPECT_LE(metrics.horizontalAdvance(drawn), kDefaultColumnWidth - 2 * margin - 1);
        bool ok = false;
        const double back = QLocale::c().toDouble(drawn, &ok);
        ASSERT_TRUE(ok);
        EXPECT_NEAR(back / cases[k].value, 1, 1e-2);
    }
}

// The texts painted for numbers of every size, at three column widths and in a second paint
// (whose widths the grid keeps from the first), are those NumberTextThatFits gives from the
// font's own measures (the room: the column less its margins and its grid line).
TEST(GridWidget, PaintedNumbersAreTheFittedTextsAtEveryPaint) {
    app();
    Workbook book;
    GridWidget grid(&book);
    grid.resize(900, 700);
    grid.show();
    GridTableView* view = grid.table();
    std::mt19937_64 rng(7);
    std::normal_distribution<double> z(0, 1);
    constexpr int32_t kRows = 20, kColumns = 6;
    for (int32_t r = 1; r <= kRows; ++r)
        for (int32_t c = 1; c <= kColumns; ++c)
            book.setNumber(r, c, z(rng) * std::pow(10.0, double((r * 7 + c * 3) % 41) - 20));
    const int widths[] = {kDefaultColumnWidth, 40, 130};
    for (int w = 0; w < 3; ++w) book.setColumnWidth(2 * w + 1, 2 * w + 2, widths[w]);
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QFontMetricsF metrics(view->font());
    for (int paint = 0; paint < 3; ++paint) {
        // The last paint comes after new widths and values: nothing fitted before stands.
        if (paint == 2) {
            for (int w = 0; w < 3; ++w) book.setColumnWidth(2 * w + 1, 2 * w + 2, widths[2 - w]);
            for (int32_t r = 1; r <= kRows; r += 2) book.setNumber(r, 2, -book.number(r, 2) / 7);
        }
        QApplication::processEvents();
        for (int32_t r = 1; r <= kRows; ++r)
            for (int32_t c = 1; c <= kColumns; ++c) {
                const QString fitted =
                    NumberTextThatFits(book.number(r, c), book.formattedText(r, c), true, u'.',
                                       view->columnWidth(c - 1) - 1 - 2 * margin, metrics);
                EXPECT_EQ(korvane::testing::DrawnCellText(view, view->model()->index(r - 1, c - 1)),
                          fitted)
                    << "paint " << paint << " row " << r << " column " << c;
            }
        view->viewport()->update();
    }
}

// The cells look as Qt's own item views draw them: fonts, colours, fills, alignments, the
// selection, the current cell and texts too long for their cells, at a first paint and at
// repaints of the same texts.
TEST(GridWidget, CellsLookAsQtsOwnItemViewDrawsThem) {
    app();
    Workbook book;
    const auto styled = [&](int32_t r, int32_t c, auto&& change, uint32_t fields) {
        CellStyle style = book.cellStyle(r, c);
        change(style);
        book.applyStyle(CellRange{r, c, r, c}, style, fields);
    };
    for (int32_t r = 1; r <= 24; ++r) {
        book.setNumber(r, 1, r * 1.25 - 7);
        book.setText(r, 2, QStringLiteral("Group %1").arg(r % 5));
        book.setNumber(r, 3, r % 3 == 0 ? 1000.0 * r : -0.5 * r);
        book.setText(r, 4,
                     r % 4 == 0 ? QStringLiteral("a text far too long for its cell to hold")
                                : QStringLiteral("Ünïcödé ĳ fi"));
    }
    styled(
        2, 1, [](CellStyle& s) { s.bold = true; }, kStyleBold);
    styled(
        3, 2, [](CellStyle& s) { s.italic = true; }, kStyleItalic);
    styled(
        4, 2, [](CellStyle& s) { s.fontSize = 14; }, kStyleFontSize);
    styled(
        5, 2, [](CellStyle& s) { s.horizontal = HorizontalAlignment::Centre; }, kStyleHorizontal);
    styled(
        6, 1, [](CellStyle& s) { s.horizontal = HorizontalAlignment::Left; }, kStyleHorizontal);
    styled(
        7, 2, [](CellStyle& s) { s.vertical = VerticalAlignment::Top; }, kStyleVertical);
    styled(
        8, 2, [](CellStyle& s) { s.textColour = 0xFFFF0000; }, kStyleTextColour);
    styled(
        9, 2, [](CellStyle& s) { s.fillColour = 0xFF00FFFF; }, kStyleFillColour);
    styled(
        10, 3, [](CellStyle& s) { s.underline = true; }, kStyleUnderline);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* grid = new GridWidget(&book);
    layout->addWidget(grid);
    GridTableView* view = grid->table();
    auto* stock = new QTableView;
    stock->setModel(view->model());
    stock->setSelectionModel(view->selectionModel());
    stock->setFont(view->font());
    stock->setWordWrap(false);
    stock->setShowGrid(view->showGrid());
    stock->setGridStyle(view->gridStyle());
    stock->horizontalHeader()->setMinimumSectionSize(0);
    stock->verticalHeader()->setMinimumSectionSize(0);
    stock->verticalHeader()->setMinimumWidth(view->verticalHeader()->minimumWidth());
    layout->addWidget(stock);
    window.resize(1400, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (int c = 0; c < 6; ++c) stock->setColumnWidth(c, view->columnWidth(c));
    for (int r = 0; r < 24; ++r) stock->setRowHeight(r, view->rowHeight(r));
    stock->verticalHeader()->setFixedWidth(view->verticalHeader()->width());
    QAbstractItemModel* model = view->model();
    const QSize size(view->columnViewportPosition(5), view->rowViewportPosition(20));
    const struct {
        const char* what;
        QItemSelection selection;
        QModelIndex current;
    } cases[] = {
        {"no selection", {}, model->index(2, 5)},
        {"a block with the current cell in it",
         QItemSelection(model->index(1, 0), model->index(9, 3)), model->index(3, 1)},
        {"the current cell alone", {}, model->index(7, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view->selectionModel()->setCurrentIndex(c.current, QItemSelectionModel::NoUpdate);
        view->selectionModel()->select(c.selection, QItemSelectionModel::ClearAndSelect);
        QApplication::processEvents();
        // Each with the focus, which the current cell shows.
        const auto shown = [&size](QTableView* v) {
            v->setFocus();
            QApplication::processEvents();
            return v->viewport()->grab(QRect(QPoint(0, 0), size)).toImage();
        };
        for (int paint = 0; paint < 2; ++paint) {
            const QImage ours = shown(view);
            const QImage theirs = shown(stock);
            ASSERT_EQ(ours.size(), theirs.size());
            EXPECT_TRUE(ours == theirs) << "paint " << paint;
        }
    }
}

// The heading sections a style is asked to draw: section, state, position and selected
// position, as a text for each.
class HeaderRecorder final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (const auto* h = qstyleoption_cast<const QStyleOptionHeader*>(option);
            h != nullptr && element == CE_Header)
            drawn.push_back(QStringLiteral("%1 %2 state %3 position %4 selected %5")
                                .arg(h->section)
                                .arg(h->text)
                                .arg(int(h->state))
                                .arg(int(h->position))
                                .arg(int(h->selectedPosition)));
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    mutable QStringList drawn;
};

// The heading bars look as Qt's own do over the same selection (the selected sections pressed
// in, those the selection touches in bold), though the grid's read the selection's ranges and
// not each cell's.
TEST(GridWidget, HeadingsShowTheSelectionAsQtsOwnHeadings) {
    app();
    Workbook book;
    for (int32_t r = 1; r <= 40; ++r) book.setNumber(r, 2, r);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* grid = new GridWidget(&book);
    layout->addWidget(grid);
    // Qt's own view of the same cells and the same selection.
    auto* stock = new QTableView;
    stock->setModel(grid->table()->model());
    stock->setSelectionModel(grid->table()->selectionModel());
    stock->setFont(grid->table()->font());
    stock->horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    stock->verticalHeader()->setMinimumWidth(grid->table()->verticalHeader()->minimumWidth());
    stock->verticalHeader()->setDefaultSectionSize(
        grid->table()->verticalHeader()->defaultSectionSize());
    layout->addWidget(stock);
    window.resize(1400, 500);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QAbstractItemModel* model = grid->table()->model();
    QItemSelectionModel* selection = grid->table()->selectionModel();
    const int rows = model->rowCount(), columns = model->columnCount();
    const auto cells = [&](int top, int left, int bottom, int right) {
        return QItemSelection(model->index(top, left), model->index(bottom, right));
    };
    const struct {
        const char* what;
        std::vector<std::pair<QItemSelection, QItemSelectionModel::SelectionFlags>> steps;
    } cases[] = {
        {"one cell", {{cells(1, 1, 1, 1), QItemSelectionModel::ClearAndSelect}}},
        {"column B", {{cells(0, 1, rows - 1, 1), QItemSelectionModel::ClearAndSelect}}},
        {"columns B:D in two parts and a cell of F",
         {{cells(0, 1, 20, 3), QItemSelectionModel::ClearAndSelect},
          {cells(15, 1, rows - 1, 3), QItemSelectionModel::Select},
          {cells(4, 5, 4, 5), QItemSelectionModel::Select}}},
        {"column C with a cell taken out",
         {{cells(0, 2, rows - 1, 2), QItemSelectionModel::ClearAndSelect},
          {cells(7, 2, 7, 2), QItemSelectionModel::Deselect}}},
        {"rows 3 and 5",
         {{cells(2, 0, 2, columns - 1), QItemSelectionModel::ClearAndSelect},
          {cells(4, 0, 4, columns - 1), QItemSelectionModel::Select}}},
        {"row 4 but its last cell",
         {{cells(3, 0, 3, columns - 2), QItemSelectionModel::ClearAndSelect}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [range, command] : c.steps) selection->select(range, command);
        QApplication::processEvents();
        for (const Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
            const auto header = [o](QTableView* v) {
                return o == Qt::Horizontal ? v->horizontalHeader() : v->verticalHeader();
            };
            QHeaderView* ours = header(grid->table());
            QHeaderView* theirs = header(stock);
            // The first sections, in each bar's own size across.
            const QSize size = o == Qt::Horizontal ? QSize(6 * kDefaultColumnWidth, ours->height())
                                                   : QSize(ours->width(), 8 * ours->sectionSize(0));
            if (o == Qt::Horizontal)
                ASSERT_EQ(ours->height(), theirs->height());
            else
                ASSERT_EQ(ours->width(), theirs->width());
            const char* const bar = o == Qt::Horizontal ? "column headings" : "row headings";
            const QImage a = ours->viewport()->grab(QRect(QPoint(0, 0), size)).toImage();
            const QImage b = theirs->viewport()->grab(QRect(QPoint(0, 0), size)).toImage();
            EXPECT_TRUE(a == b) << bar;
            // And each section's state as the style is told it.
            const auto drawn = [&size](QHeaderView* h, HeaderRecorder& style) {
                h->setStyle(&style);
                style.drawn.clear();
                h->viewport()->repaint(QRect(QPoint(0, 0), size));
                h->setStyle(nullptr);
                return style.drawn.mid(0, 6);
            };
            HeaderRecorder oursStyle, theirStyle;
            const QStringList told = drawn(ours, oursStyle);
            EXPECT_EQ(told.size(), 6) << bar;
            EXPECT_EQ(told, drawn(theirs, theirStyle))
                << bar << ": " << told.join(u',').toStdString();
        }
    }
}

// A sheet's tab shows its name as it is: an "&" in it is no mark of a shortcut letter.
TEST(GridWidget, SheetTabsShowNamesWithAnAmpersandAsTheyAre) {
    app();
    Workbook book;
    book.insertSheets(2, 1);
    book.setSheetName(1, QStringLiteral("Ärzte & Pflege"));
    book.setSheetName(2, QStringLiteral("R&&D"));
    GridWidget grid(&book);
    grid.resize(600, 300);
    QTabBar* tabs = grid.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    QStringList drawn;
    for (const auto& [at, text] : korvane::testing::DrawnTexts(tabs)) drawn << text;
    EXPECT_TRUE(drawn.contains(QStringLiteral("Ärzte & Pflege"))) << drawn.join(u'|').toStdString();
    EXPECT_TRUE(drawn.contains(QStringLiteral("R&&D"))) << drawn.join(u'|').toStdString();
}
