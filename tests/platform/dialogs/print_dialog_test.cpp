// print_dialog_test.cpp: the print dialog service's "Selection" choice, scripted and real.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/print_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>

#include "tests/qt_test_app.h"

namespace dlg = korvane::platform::dialogs;

namespace {

dlg::PrintRequest selectionRequest(bool offer, bool preset) {
    dlg::PrintRequest r;
    r.title = QStringLiteral("Print");
    r.offerSelection = offer;
    r.selectionPreset = preset;
    r.offerPageRange = false;
    return r;
}

// A printer with a destination, so the answer is the dialog's alone: with no printer installed
// a bare QPrinter would ask for a PDF file after the dialog.
void GiveDestination(QPrinter& printer) {
    printer.setOutputFileName(
        QDir::temp().filePath(QStringLiteral("korvane-print-dialog-test.pdf")));
}

TEST(PrintDialogSelection, ScriptedAnswersReportTheRangeChosen) {
    korvane::testing::EnsureApp();
    enum Pick { AsOpened, All, Selection, Cancel };
    struct Case {
        bool offer, preset;
        Pick pick;
        bool print, selection;
    };
    const Case cases[] = {
        {true, true, AsOpened, true, true},      // preset "Selection" kept
        {true, false, AsOpened, true, false},    // "All" preset kept
        {true, true, All, true, false},          // preset "Selection", user picks "All"
        {true, false, Selection, true, true},    // "Selection" picked though "All" was preset
        {false, false, Selection, true, false},  // not offered: it cannot be picked
        {true, true, Cancel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offer << c.preset << c.pick);
        dlg::ScopedScriptedPrintDialog script;
        switch (c.pick) {
            case AsOpened:
                script->QueuePrint();
                break;
            case All:
                script->QueuePrintAll();
                break;
            case Selection:
                script->QueuePrintSelection();
                break;
            case Cancel:
                script->QueueCancel();
                break;
        }
        QPrinter printer;
        GiveDestination(printer);
        const dlg::PrintAnswer a = dlg::ChoosePrinter(printer, selectionRequest(c.offer, c.preset));
        EXPECT_EQ(a.print, c.print);
        EXPECT_EQ(a.selection, c.selection);
        if (c.print && c.offer) {
            EXPECT_EQ(printer.printRange(), c.selection ? QPrinter::Selection : QPrinter::AllPages);
        }
        ASSERT_EQ(script->Shown().size(), 1u);
        EXPECT_EQ(script->Shown()[0].offerSelection, c.offer);
        EXPECT_EQ(script->Shown()[0].selectionPreset, c.preset);
        EXPECT_FALSE(script->Shown()[0].offerPageRange);
    }
}

TEST(PrintDialogSelection, PlainCallersKeepTheirRequest) {
    korvane::testing::EnsureApp();
    dlg::ScopedScriptedPrintDialog script;
    script->QueuePrint();
    QPrinter printer;
    GiveDestination(printer);
    printer.setPrintRange(QPrinter::PageRange);
    EXPECT_TRUE(dlg::ChoosePrinter(printer, nullptr, QStringLiteral("Print Sheet"), 1, 4));
    const dlg::PrintRequest& r = script->Shown().at(0);
    EXPECT_FALSE(r.offerSelection);
    EXPECT_TRUE(r.offerPageRange);
    EXPECT_EQ(r.toPage, 4);
    EXPECT_EQ(printer.printRange(), QPrinter::PageRange);  // untouched without a selection offer
}

// The real dialog, answered as soon as it is up: it offers "Selection" exactly when asked, opens
// with the preset range, and the answer reads back what the dialog left.
TEST(PrintDialogSelection, InteractiveDialogOffersAndReportsSelection) {
    korvane::testing::EnsureApp();
    for (const bool preset : {true, false}) {
        SCOPED_TRACE(preset);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QStringLiteral("/dev/null"));
        bool offered = false, pageRange = true;
        QAbstractPrintDialog::PrintRange opened = QAbstractPrintDialog::PageRange;
        korvane::testing::WhenModalShown([&](QWidget* w) {
            auto* d = qobject_cast<QPrintDialog*>(w);
            ASSERT_NE(d, nullptr);
            offered = d->testOption(QAbstractPrintDialog::PrintSelection);
            pageRange = d->testOption(QAbstractPrintDialog::PrintPageRange);
            opened = d->printRange();
            d->accept();
        });
        dlg::InteractivePrintDialogService service;
        const dlg::PrintAnswer a = service.Run(printer, selectionRequest(true, preset));
        EXPECT_TRUE(offered);
        EXPECT_FALSE(pageRange);
        EXPECT_EQ(opened,
                  preset ? QAbstractPrintDialog::Selection : QAbstractPrintDialog::AllPages);
        EXPECT_TRUE(a.print);
        EXPECT_EQ(a.selection, preset);
    }
}

}  // namespace
