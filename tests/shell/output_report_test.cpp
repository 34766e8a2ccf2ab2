// output_report_test.cpp: results reach the report picked in "Select report for output", the
// dialog itself answered from the keyboard: a text analysis, a graph and a calculator, each to
// a new report and to an open report that is not the current one, the other reports untouched.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "analyses/counts/counts_window.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "tests/support/analysis_menu.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/started_program.h"

namespace korvane::shell {
namespace {

using korvane::testing::FlushEvents;

// The item at path below the workbook window's Graphics menu.
QAction* GraphicsMenuItem(worksheet::WorksheetForm* form, const QStringList& path) {
    for (QAction* top : form->menuBar()->actions()) {
        QString text = top->text();
        text.remove(u'&');
        if (text == QStringLiteral("Graphics") && top->menu())
            return korvane::testing::FindMenuItem(top->menu(), path);
    }
    return nullptr;
}

class OutputReportChoice : public korvane::testing::StartedProgramTest {
protected:
    void SetUp() override {
        StartedProgramTest::SetUp();
        if (HasFatalFailure()) return;
        // The output chooser is the program's own dialog; the test answers it as a user does.
        report::SetListChooser(nullptr);
        book = NewWorkbook();
        ASSERT_NE(book, nullptr);
        const char* const x[] = {"4.2", "5.1", "4.8", "5.5", "4.9"};
        book->book().setEntry(1, 1, QStringLiteral("x"));
        for (int i = 0; i < 5; ++i) book->book().setEntry(i + 2, 1, QString::fromLatin1(x[i]));
        // Report 1 is open, holding a line the user typed.
        report::ReportForm* first = NewReport();
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(first->Caption(), QStringLiteral("Report 1"));
        first->Out->CursorEnd();
        QTest::keyClicks(first->Out->RTFObj(), QStringLiteral("notes of my own"));
    }

    // The next "Select report for output" is answered in the dialog: the arrow keys move to
    // the row, Enter selects it.
    void PickInTheChooser(const QString& row) {
        korvane::testing::WhenModalShown([this, row](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>();
            chooserTitles << dialog->windowTitle();
            if (list == nullptr || list->count() == 0) {
                dialog->close();
                return;
            }
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Home);
            for (int i = 0; i < list->count() && list->currentItem()->text() != row; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            // As the dialog goes, the window manager hands the activation back to the main
            // window, and with it to the window's documents (the offscreen platform does not).
            QTimer::singleShot(0, main, [this] { main->activateWindow(); });
        });
    }

    // The workbook current again, as after a click on its tab; the selection collapsed so
    // that the next command asks for its data afresh.
    void BackToTheWorkbook() {
        ActivateDocumentWindow(book);
        FlushEvents();
        worksheet::CollapseSelectionToActiveCell();
    }

    // Read from the editor's box: the editor's own TextString takes the focus, which would
    // make that report current.
    static QString ReportText(int32_t slot) {
        report::ReportForm* f = report::reportTable().form(slot);
        return f ? f->Out->RTFObj()->text() : QString();
    }

    // Runs the command twice from the workbook: "New Report" makes Report 2, which alone
    // receives the output; then "Report 1", no longer the current report, receives the next
    // output and Report 2 keeps what it had. isOutput tells the command's output in a text.
    void ExpectOutputInThePickedReport(const std::function<void()>& command,
                                       const std::function<bool(const QString&)>& isOutput) {
        const QString notes = ReportText(0);
        ASSERT_TRUE(notes.contains(QStringLiteral("notes of my own")));

        BackToTheWorkbook();
        PickInTheChooser(QStringLiteral("New Report"));
        command();
        FlushEvents();
        ASSERT_EQ(chooserTitles, QStringList{QStringLiteral("Select report for output")});
        ASSERT_EQ(report::reportTable().OpenReportCount, 2);
        EXPECT_EQ(report::reportTable().currentReport(), report::reportTable().form(1));
        const QString second = ReportText(1);
        EXPECT_TRUE(isOutput(second)) << second.toStdString();
        EXPECT_EQ(ReportText(0), notes);

        BackToTheWorkbook();
        PickInTheChooser(QStringLiteral("Report 1"));
        command();
        FlushEvents();
        ASSERT_EQ(chooserTitles.size(), 2);
        EXPECT_EQ(report::reportTable().OpenReportCount, 2);
        EXPECT_EQ(report::reportTable().currentReport(), report::reportTable().form(0));
        const QString first = ReportText(0);
        EXPECT_TRUE(first.startsWith(notes)) << first.toStdString();
        EXPECT_TRUE(isOutput(first.mid(int(notes.size())))) << first.toStdString();
        EXPECT_EQ(ReportText(1), second);
    }

    worksheet::WorksheetForm* book = nullptr;
    QStringList chooserTitles;
};

TEST_F(OutputReportChoice, TextAnalysisGoesToThePickedReport) {
    ExpectOutputInThePickedReport(
        [this] {
            worksheet::selectionScript().steps.push_back(worksheet::ScriptedSelection{
                {platform::grid::CellRange{1, 1, 6, 1}}, worksheet::ScriptedSelection::Action::Ok});
            QAction* t =
                korvane::testing::AnalysisMenuItem(book, {"Parametric", "Single Sample t"});
            ASSERT_NE(t, nullptr);
            t->trigger();
        },
        [](const QString& text) {
            // R: mean(c(4.2, 5.1, 4.8, 5.5, 4.9)) = 4.9
            return text.contains(QStringLiteral("Single sample t test")) &&
                   text.contains(QStringLiteral("Sample mean = 4.9"));
        });
}

TEST_F(OutputReportChoice, GraphGoesToThePickedReport) {
    ExpectOutputInThePickedReport(
        [this] {
            worksheet::selectionScript().steps.push_back(worksheet::ScriptedSelection{
                {platform::grid::CellRange{1, 1, 6, 1}}, worksheet::ScriptedSelection::Action::Ok});
            QAction* normal = GraphicsMenuItem(book, {"Normal"});
            ASSERT_NE(normal, nullptr);
            normal->trigger();
        },
        [](const QString& text) {
            // The graph is a picture in the report's text.
            return text.count(QChar::ObjectReplacementCharacter) == 1;
        });
}

TEST_F(OutputReportChoice, CalculatorResultsGoToThePickedReport) {
    ExpectOutputInThePickedReport(
        [this] {
            calculators->Queue([this](QDialog* d) {
                auto* w = qobject_cast<analyses::counts::CountsWindow*>(d);
                ASSERT_NE(w, nullptr);
                w->show();
                for (const auto& [box, count] : {std::pair{1, "3"}, {4, "8"}, {2, "7"}, {5, "2"}})
                    w->Value(box)->setText(QString::fromLatin1(count));
                w->CalcButton()->click();
                // Closing asks to copy the results to a report: Yes.
                messages->Queue(platform::dialogs::kResultYes);
                w->close();
            });
            QAction* fisher =
                main->MenuAction(QStringLiteral("&Analysis/&Exact Tests on Counts|&Fisher"));
            ASSERT_NE(fisher, nullptr);
            fisher->trigger();
        },
        [](const QString& text) {
            // R: fisher.test(matrix(c(3, 7, 8, 2), nrow = 2))$p.value = 0.06977852
            return text.contains(QStringLiteral("Fisher's exact test")) &&
                   text.contains(QStringLiteral("Two sided (by summation) P = 0.0698"));
        });
}

}  // namespace
}  // namespace korvane::shell
