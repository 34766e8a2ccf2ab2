// form_layout_test.cpp: the layout walk of the program's forms and options dialogs, in the
// started program: the windows the opening, calculator and tools commands show, and every form,
// options dialog and window that the workbook window's menus open on a selected block of data,
// each at its first and at its smallest size. No caption, title, label or cell text is cut off,
// no label lies over another or under an input, nothing reaches out of its frame, and no window
// is taller than 90% of the screen or opens past its edges.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <set>
#include <string>

#include "calculator/calculator_window.h"
#include "graphics/graphics_options_dialog.h"
#include "platform/dialogs/input_box.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "tests/support/layout_faults.h"
#include "tests/support/started_program.h"
#include "worksheet/tools/extraction_window.h"

namespace korvane::shell {
namespace {

using korvane::testing::FlushEvents;

class FormLayoutTest : public korvane::testing::StartedProgramTest {
protected:
    // The window's faults at its first size and at the smallest it takes, the first size
    // restored; where is what the report names it by.
    void Check(QWidget* w, const QString& where) {
        // The walk's own closing of new windows, which runs while events are flushed, leaves
        // a window that is being walked alone.
        w->setProperty("korvaneWalked", true);
        if (!w->isVisible()) w->show();
        FlushEvents();
        const QSize first = w->size();
        for (const QSize size : {first, QSize(1, 1)}) {
            w->resize(size);
            FlushEvents();
            QStringList faults = korvane::testing::LayoutFaults(*w);
            if (size == first) faults << korvane::testing::ScreenFaults(*w);
            const QString key = where + u'|' + QString::fromLatin1(w->metaObject()->className()) +
                                u'|' + w->windowTitle();
            if (faults.isEmpty() || !reported_.insert(key).second) continue;
            const std::string text = where.toStdString() + ": \"" + w->windowTitle().toStdString() +
                                     "\" at " + std::to_string(w->width()) + "x" +
                                     std::to_string(w->height()) + ":\n  " +
                                     faults.join(QStringLiteral("\n  ")).toStdString();
            ADD_FAILURE() << text;
        }
        w->resize(first);
        ++checked_;
    }

    std::set<QString> reported_;
    int checked_ = 0;
};

QString Clean(QString caption) {
    caption = caption.section(u'\t', 0, 0);
    caption.remove(u'&');
    return caption;
}

void Leaves(QMenu* menu, const QString& prefix, std::vector<std::pair<QString, QAction*>>& out) {
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled()) continue;
        const QString path = prefix + u'/' + Clean(a->text());
        if (a->menu())
            Leaves(a->menu(), path, out);
        else
            out.emplace_back(path, a);
    }
}

TEST_F(FormLayoutTest, OpeningCalculatorToolsAndGraphicsOptionsWindowsFit) {
    OpeningDialog opening(main);
    Check(&opening, QStringLiteral("opening dialog"));
    calculator::CalculatorWindow calc({}, main);
    Check(&calc, QStringLiteral("calculator"));
    AppsDialog tools(main);
    Check(&tools, QStringLiteral("Setup Tools"));
    graphics::GraphicsOptionsForm graphics;
    Check(&graphics, QStringLiteral("Graphics Options"));
}

// Every item of the workbook window's Analysis, Graphics and Data menus, run on a selected
// block of three numeric columns under their headings: each form, options dialog and window it
// shows is walked, then closed.
TEST_F(FormLayoutTest, EveryFormAndOptionsDialogOfTheWorkbookMenusFits) {
    worksheet::WorksheetForm* book = NewWorkbook();
    ASSERT_NE(book, nullptr);
    platform::grid::Workbook& data = book->book();
    for (int32_t c = 1; c <= 3; ++c) {
        data.setEntry(1, c, QStringLiteral("V%1").arg(c));
        for (int32_t r = 2; r <= 11; ++r) data.setNumber(r, c, (r * 7 + c * 3) % 11 + c);
    }
    std::vector<std::pair<QString, QAction*>> items;
    for (QAction* top : book->menuBar()->actions()) {
        const QString name = Clean(top->text());
        if (top->menu() && (name == QLatin1String("Analysis") ||
                            name == QLatin1String("Graphics") || name == QLatin1String("Data")))
            Leaves(top->menu(), name, items);
    }
    ASSERT_FALSE(items.empty());
    QString current;
    size_t calculatorsQueued = 0;
    for (const auto& [path, action] : items) {
        if (!action) continue;
        current = path;
        worksheet::workbookTable().CurrentWindowKind = 0;
        book->activateWindow();
        data.setSelection(1, 1, 11, 3);
        if (options->PendingAnswers() == 0)
            options->Queue(launch::ScriptedOptionsDialogService::Press::Cancel,
                           [&](launch::OptForm& f) { Check(&f, current); });
        if (calculatorsQueued <= calculators->Shown().size()) {
            calculators->Queue([&](QDialog* d) {
                Check(d, current);
                d->close();
            });
            calculatorsQueued = calculators->Shown().size() + 1;
        }
        std::vector<QPointer<QWidget>> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) before.emplace_back(w);
        const auto isNew = [&before](QWidget* w) {
            return w->isVisible() && !qobject_cast<QMenu*>(w) &&
                   std::find(before.begin(), before.end(), w) == before.end();
        };
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (QWidget* t : QApplication::topLevelWidgets()) {
                if (!isNew(t) || t->property("korvaneWalked").toBool()) continue;
                t->setProperty("korvaneWalked", true);
                Check(t, current);
                if (auto* d = qobject_cast<QDialog*>(t))
                    d->reject();
                else
                    t->close();
            }
        });
        closer.start();
        action->trigger();
        FlushEvents();
        closer.stop();
        for (QWidget* t : QApplication::topLevelWidgets())
            if (isNew(t)) {
                if (!t->property("korvaneWalked").toBool()) Check(t, current);
                t->setProperty("korvaneWalked", false);
                t->close();
            }
        FlushEvents();
        worksheet::selectionScript().steps.clear();
    }
    EXPECT_GT(checked_, 20);
}

// The constant prompt of Ladder of Powers and of Log, over a column with values below 0: the
// real input box, its long title whole.
TEST_F(FormLayoutTest, TransformConstantPromptShowsItsTitle) {
    worksheet::WorksheetForm* book = NewWorkbook();
    ASSERT_NE(book, nullptr);
    platform::grid::Workbook& data = book->book();
    data.setEntry(1, 1, QStringLiteral("x"));
    for (int32_t r = 2; r <= 8; ++r) data.setNumber(r, 1, r - 5);
    platform::dialogs::SetInputService(
        std::make_shared<platform::dialogs::InteractiveInputService>());
    QStringList titles;
    for (const char* item : {"M_transform_7", "M_transform_1"}) {
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, 1, 8, 1}}, worksheet::ScriptedSelection::Action::Ok});
        korvane::testing::WhenModalShown([&](QWidget* w) {
            auto* box = qobject_cast<platform::dialogs::InputBox*>(w);
            if (box == nullptr) return;
            titles << box->windowTitle();
            Check(box, QString::fromLatin1(item));
            box->CancelButton()->click();
        });
        book->menuAction(QString::fromLatin1(item))->trigger();
        FlushEvents();
        worksheet::selectionScript().steps.clear();
    }
    platform::dialogs::SetInputService(std::shared_ptr<platform::dialogs::InputService>(
        inputs.operator->(), [](platform::dialogs::InputService*) {}));
    // The constant lifts every x above 0 for the function named: x + c > 0.
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Transformation where fn(x + c) needs x + c > 0"),
                           QStringLiteral("Transformation where ln(x + c) needs x + c > 0")}));
}

// The Extract window with its result messages, the count's and the long one of an extraction
// under a long variable name, at its first and smallest sizes.
TEST_F(FormLayoutTest, ExtractWindowHoldsItsResultMessage) {
    worksheet::WorksheetForm* book = NewWorkbook();
    ASSERT_NE(book, nullptr);
    platform::grid::Workbook& data = book->book();
    data.setEntry(1, 1, QStringLiteral("weight"));
    data.setEntry(1, 2, QStringLiteral("sex"));
    for (int32_t r = 2; r <= 6; ++r) {
        data.setNumber(r, 1, 50 + r);
        data.setNumber(r, 2, r % 2);  // 1 in rows 3 and 5
    }
    for (int32_t c = 1; c <= 2; ++c)
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, c, 6, c}}, worksheet::ScriptedSelection::Action::Ok});
    inputs->Queue(QStringLiteral("weight of the subjects whose sex is coded 1 in the survey"));
    outputChooser->answers = {book->Caption() + QStringLiteral(" Sheet1")};
    QStringList shown;
    korvane::testing::WhenModalShown([&](QWidget* w) {
        auto* f = qobject_cast<worksheet::tools::ExtractionForm*>(w);
        if (f == nullptr) return;
        f->expression()->setText(QStringLiteral("v1=1"));
        f->countButton()->click();
        shown << f->msg()->text();
        Check(f, QStringLiteral("Extract, counted"));
        f->extractButton()->click();
        // Shown again over the written column.
        korvane::testing::WhenModalShown([&](QWidget* again) {
            auto* g = qobject_cast<worksheet::tools::ExtractionForm*>(again);
            if (g == nullptr) return;
            shown << g->msg()->text();
            Check(g, QStringLiteral("Extract, extracted"));
            g->reject();
        });
    });
    book->menuAction(QStringLiteral("M_Grp_1"))->trigger();
    FlushEvents();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], "2 data points match your expression.");
    EXPECT_TRUE(shown[1].startsWith("2 data points were extracted")) << shown[1].toStdString();
}

}  // namespace
}  // namespace korvane::shell
