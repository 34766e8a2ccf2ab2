// The analysis menu table: every row's item reaches its routine with its arguments, unbound
// items are disabled, and batch mode repeats a command until a prompt is cancelled.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/worksheet_menus.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QSet>

#include "platform/help/help_service.h"
#include "worksheet_fixture.h"

using namespace korvane::worksheet;
using namespace korvane::worksheet::testing;
using korvane::platform::grid::CellRange;

namespace {

class MenuTableTest : public WorksheetTest {
protected:
    void TearDown() override {
        for (const QString& name : bound) RegisterMenuRoutine(name, {});
        WorksheetTest::TearDown();
    }
    void bind(const QString& name, MenuRoutine routine) {
        RegisterMenuRoutine(name, std::move(routine));
        bound << name;
    }
    // The menus enable their items on opening; a test triggers them without opening.
    static void refresh(WorksheetForm& form) {
        for (QMenu* menu : {form.H_Manipulation, form.H_Analysis, form.H_Graphics})
            RefreshTableMenu(*menu);
    }
    QSet<QString> bound;
};

struct Call {
    QString routine;
    int32_t help;
    int16_t k;
    int32_t contextDuringCall;
};

}  // namespace

TEST_F(MenuTableTest, EveryRowReachesItsRoutineWithItsArguments) {
    const std::vector<MenuRow>& table = MenuTable();
    QSet<QString> names;
    for (const MenuRow& row : table) names << row.routine;

    WorksheetForm* form = newBook();
    ASSERT_TRUE(form);
    // Nothing bound: every item of the table is there and disabled.
    QSet<QString> items;
    for (const MenuRow& row : table) {
        const QString name =
            row.index >= 0 ? row.control + u'_' + QString::number(row.index) : row.control;
        EXPECT_FALSE(items.contains(name)) << "two rows share " << name.toStdString();
        items << name;
        QAction* a = form->menuAction(name);
        ASSERT_TRUE(a) << name.toStdString();
        EXPECT_EQ(a->text(), row.caption);
        EXPECT_FALSE(a->isEnabled()) << name.toStdString();
    }

    std::vector<Call> calls;
    for (const QString& name : names)
        bind(name, [&calls, name](const MenuCall& c) {
            calls.push_back({name, c.help, c.k, korvane::platform::help::CurrentHelpContext()});
            return false;
        });
    refresh(*form);

    korvane::platform::help::SetCurrentHelpContext(7);
    for (const MenuRow& row : table) {
        const QString name =
            row.index >= 0 ? row.control + u'_' + QString::number(row.index) : row.control;
        QAction* a = form->menuAction(name);
        ASSERT_TRUE(a->isEnabled()) << name.toStdString();
        calls.clear();
        const int32_t before = korvane::platform::help::CurrentHelpContext();
        a->trigger();
        ASSERT_EQ(calls.size(), 1u) << name.toStdString();
        EXPECT_EQ(calls[0].routine, row.routine);
        EXPECT_EQ(calls[0].help, row.help);
        EXPECT_EQ(calls[0].k, row.k);
        // The quick summary keeps the help context; every other item sets its own first.
        EXPECT_EQ(calls[0].contextDuringCall, row.quickSummary ? before : row.help)
            << name.toStdString();
    }

    // Spot checks against the catalogue's own lines.
    auto row = [&](const char* control, int index) {
        for (const MenuRow& r : table)
            if (r.control == QLatin1String(control) && r.index == index) return r;
        ADD_FAILURE() << control;
        return MenuRow{};
    };
    EXPECT_EQ(row("M_Meta_IR", 1).k, 2);        // "&Ratio" pools with 2
    EXPECT_EQ(row("M_Meta_IR", 2).k, 1);        // "&Difference" with 1
    EXPECT_EQ(row("M_Meta_Options", 2).k, -1);  // plot options: True
    EXPECT_EQ(row("M_ANOVA", 1).help, 140401);
    EXPECT_EQ(row("M_Exact", 7).k, 6);  // index - 1
    EXPECT_FALSE(row("M_Chi_22", -1).loop);
    EXPECT_TRUE(row("M_t_Paired", -1).loop);
    EXPECT_EQ(row("M_Graphics", 2).send, GraphSend::Text);
    EXPECT_TRUE(row("M_Graphics", 15).resetGraph);
    EXPECT_EQ(row("m_rand_fill", 17).k, 17);
}

TEST_F(MenuTableTest, BatchModeRepeatsUntilAPromptIsCancelled) {
    WorksheetForm* form = newBook();
    ASSERT_TRUE(form);
    for (int32_t r = 1; r <= 5; ++r) {
        form->book().setNumber(r, 1, r);
        form->book().setNumber(r, 2, 2 * r);
    }
    int runs = 0, fetched = 0;
    bind(QStringLiteral("RunPairedTTest"), [&](const MenuCall&) {
        ++runs;
        std::vector<int32_t> columns, firstRows, rowCounts;
        int32_t count = 0, maxRows = 0;
        if (SelectDataDialog(columns, firstRows, rowCounts, count, maxRows, 2, 2,
                             QStringLiteral("Select PAIRED data"), false))
            ++fetched;
        return false;
    });
    // The first prompt is confirmed, the second left with Escape.
    selectionScript().steps.push_back({{CellRange{1, 1, 5, 2}}, ScriptedSelection::Action::Ok});
    selectionScript().steps.push_back({{CellRange{1, 1, 4, 2}}, ScriptedSelection::Action::Escape});
    SelectionPanel& panel = worksheetHost().Panel();
    panel.setBatchMode(true);
    refresh(*form);
    form->menuAction(QStringLiteral("M_t_Paired"))->trigger();
    // Escape on the second prompt ends the cycle and clears batch mode.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(fetched, 1);
    EXPECT_FALSE(panel.isBatchMode());
    ASSERT_EQ(selectionScript().prompts.size(), 2u);
    EXPECT_EQ(selectionScript().prompts[1], "Select PAIRED data (2 columns)");
    EXPECT_EQ(korvane::platform::help::CurrentHelpContext(), 140201);

    // A calculator never repeats, batch mode or not.
    int calculators = 0;
    bind(QStringLiteral("LaunchChiSquareCalculator"), [&](const MenuCall&) {
        ++calculators;
        return false;
    });
    panel.setBatchMode(true);
    refresh(*form);
    form->menuAction(QStringLiteral("M_Chi_22"))->trigger();
    EXPECT_EQ(calculators, 1);
}

TEST_F(MenuTableTest, GraphsAreSentAndTheCycleCanAlwaysBeLeft) {
    WorksheetForm* form = newBook();
    ASSERT_TRUE(form);
    std::vector<QString> events;
    bind(QStringLiteral("PlotBoxAndWhisker"), [&](const MenuCall& c) {
        events.push_back(QStringLiteral("plot %1").arg(c.k));
        return true;
    });
    bind(kSendGraphToReport, [&](const MenuCall& c) {
        events.push_back(QStringLiteral("picture %1").arg(c.help));
        return true;
    });
    bind(kSendTextGraphToReport, [&](const MenuCall& c) {
        events.push_back(QStringLiteral("text %1").arg(c.help));
        return true;
    });
    bind(kResetGraphState, [&](const MenuCall&) {
        events.push_back(QStringLiteral("reset"));
        return true;
    });
    // A plot that never asks for data: with batch mode on it runs once more from the collapsed
    // selection, and since that run asked nothing either, the cycle ends and batch mode is off.
    SelectionPanel& panel = worksheetHost().Panel();
    panel.setBatchMode(true);
    refresh(*form);
    form->menuAction(QStringLiteral("M_Graphics_2"))->trigger();
    EXPECT_EQ(events,
              (std::vector<QString>{"plot -1", "text 150100", "plot -1", "text 150100", "reset"}));
    EXPECT_FALSE(panel.isBatchMode());

    events.clear();
    form->menuAction(QStringLiteral("M_Graphics_1"))->trigger();
    EXPECT_EQ(events, (std::vector<QString>{"plot 0", "picture 150200", "reset"}));

    // The quick summary cannot start a cycle: batch mode is disabled while it runs.
    bool batchEnabledDuring = true;
    bind(QStringLiteral("ShowQuickSummary"), [&](const MenuCall&) {
        batchEnabledDuring = panel.findChild<QCheckBox*>()->isEnabled();
        return false;
    });
    refresh(*form);
    form->menuAction(QStringLiteral("M_Summary"))->trigger();
    EXPECT_FALSE(batchEnabledDuring);
    EXPECT_TRUE(panel.findChild<QCheckBox*>()->isEnabled());
}
