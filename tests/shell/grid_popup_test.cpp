// grid_popup_test.cpp: each item of the workbook grid's pop-up menu, chosen in the real menu
// after a right click on the grid, runs once: one dialog for each choice.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/started_program.h"

namespace korvane::testing {
namespace {

using GridPopupTest = StartedProgramTest;

TEST_F(GridPopupTest, EachItemRunsOnce) {
    worksheet::WorksheetForm* book = NewWorkbook();
    ASSERT_NE(book, nullptr);
    book->book().setEntry(1, 1, QStringLiteral("x"));
    book->book().setEntry(2, 1, QStringLiteral("1"));
    const struct {
        const char* item;  // as the menu shows it
        // What one run leaves: the file dialogs shown (their titles), and prints.
        QStringList files;
        size_t prints;
    } cases[] = {
        // No file yet: Save asks for one, as Save As does.
        {"&Save", {"Save Workbook As"}, 0},
        {"Save &As...", {"Save Workbook As"}, 0},
        {"&Export...", {"Export Data"}, 0},
        {"&Import...", {"Import worksheet data"}, 0},
        {"&Print...", {}, 1},
    };
    QWidget* grid = book->inp()->table()->viewport();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const size_t filesBefore = files->Shown().size();
        const size_t printsBefore = prints->Shown().size();
        // The item chosen in the menu as it stands open: made active and taken with Return.
        bool chosen = false;
        QTimer pick;
        pick.setInterval(10);
        QObject::connect(&pick, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || chosen) return;
            for (QAction* a : menu->actions())
                if (a->text() == QString::fromLatin1(c.item)) {
                    chosen = true;
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
        });
        pick.start();
        QTest::mouseClick(grid, Qt::RightButton, {}, QPoint(60, 40));
        FlushEvents();
        pick.stop();
        ASSERT_TRUE(chosen);
        QStringList titles;
        for (size_t i = filesBefore; i < files->Shown().size(); ++i)
            titles << files->Shown()[i].title;
        EXPECT_EQ(titles, c.files);
        EXPECT_EQ(prints->Shown().size() - printsBefore, c.prints);
    }
}

}  // namespace
}  // namespace korvane::testing
