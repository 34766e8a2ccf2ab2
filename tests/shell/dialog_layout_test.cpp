// dialog_layout_test.cpp: the layout walk of the dialogs of the report window and the main
// window, in the started program, and of the message boxes: each dialog the report window's
// Page Setup, Paragraph, Font, Find, Replace, Print, Print Preview and Export Graphic and the
// main window's menus open, and message boxes with long titles, at their first and smallest
// sizes. No caption, title or label is cut off and nothing lies out of its frame.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <cstdio>
#include <set>
#include <string>

#include "platform/dialogs/colour_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/print_dialog.h"
#include "platform/metafile/wmf_recorder.h"
#include "platform/richtext/rich_text_box.h"
#include "tests/support/layout_faults.h"
#include "tests/support/started_program.h"

namespace korvane::shell {
namespace {

namespace dlg = platform::dialogs;
using korvane::testing::FlushEvents;

// The test's scripted service back in place, still owned by the test.
template <typename Service, typename T>
std::shared_ptr<Service> Unowned(T* service) {
    return std::shared_ptr<Service>(service, [](Service*) {});
}

class DialogLayoutTest : public korvane::testing::StartedProgramTest {
protected:
    // The window's faults at its first size and at the smallest it takes; where names it.
    void Check(QWidget* w, const QString& where) {
        w->setProperty("korvaneWalked", true);
        if (!w->isVisible()) w->show();
        FlushEvents();
        const QSize first = w->size();
        for (const QSize size : {first, QSize(1, 1)}) {
            w->resize(size);
            FlushEvents();
            QStringList faults = korvane::testing::LayoutFaults(*w);
            // A window that opens maximized fills the screen by design.
            if (size == first && !w->isMaximized()) faults << korvane::testing::ScreenFaults(*w);
            const QString key = where + u'|' + QString::fromLatin1(w->metaObject()->className()) +
                                u'|' + w->windowTitle();
            if (faults.isEmpty() || !reported_.insert(key).second) continue;
            ADD_FAILURE() << where.toStdString() << ": \"" << w->windowTitle().toStdString()
                          << "\" at " << w->width() << "x" << w->height() << ":\n  "
                          << faults.join(QStringLiteral("\n  ")).toStdString();
        }
        w->resize(first);
        walked_ << where;
    }

    // Runs the action, walking and closing every window it opens, the modal ones while they
    // are up; the real dialogs of the print, font and message services stand in for the
    // scripted ones meanwhile.
    void Walk(QAction* action, const QString& where) {
        ASSERT_NE(action, nullptr) << where.toStdString();
        // A dialog kept between openings is walked at each.
        for (QWidget* w : QApplication::topLevelWidgets()) w->setProperty("korvaneWalked", false);
        QElapsedTimer clock;
        clock.start();
        std::vector<QPointer<QWidget>> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) before.emplace_back(w);
        const auto isNew = [&before](QWidget* w) {
            return w->isVisible() && !qobject_cast<QMenu*>(w) &&
                   std::find(before.begin(), before.end(), w) == before.end();
        };
        // Esc first, as the dialog's own loop may wait for it; a box without a Cancel ends
        // through its first button's result.
        const auto close = [](QWidget* t) {
            if (auto* d = qobject_cast<QDialog*>(t)) {
                d->reject();
                if (d->isVisible()) d->done(dlg::kResultOk);
            } else {
                t->close();
            }
        };
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (QWidget* t : QApplication::topLevelWidgets()) {
                if (!isNew(t) || t->property("korvaneWalked").toBool()) continue;
                Check(t, where);
                close(t);
            }
        });
        closer.start();
        action->setEnabled(true);
        action->trigger();
        FlushEvents();
        closer.stop();
        for (QWidget* t : QApplication::topLevelWidgets())
            if (isNew(t)) {
                if (!t->property("korvaneWalked").toBool()) Check(t, where);
                t->setProperty("korvaneWalked", false);
                close(t);
            }
        FlushEvents();
        if (qEnvironmentVariableIsSet("KORVANE_WALK_TIMES"))
            fprintf(stderr, "%s: %lld ms\n", qPrintable(where), clock.elapsed());
    }

    std::set<QString> reported_;
    QStringList walked_;
};

TEST_F(DialogLayoutTest, EveryDialogOfTheReportWindowFits) {
    report::ReportForm* form = NewReport();
    ASSERT_NE(form, nullptr);
    // A graph, selected, for Export Graphic.
    platform::metafile::WmfRecorder rec(200, 100);
    rec.rectangle(0, 0, 200, 100);
    platform::richtext::RtfPicture graph;
    graph.kind = platform::richtext::RtfPicture::Kind::WindowsMetafile;
    graph.data = rec.bytes();
    graph.picw = 5080;
    graph.pich = 2540;
    QString none, result = QStringLiteral("Result\r");
    form->Out->InsertStringText(result, none);
    form->Out->CursorEnd();
    form->Out->InsertPictureObject(graph, none);

    // The real print and font dialogs, in place of the scripted ones.
    dlg::SetPrintDialogService(std::make_shared<dlg::InteractivePrintDialogService>());
    dlg::SetColourFontService(std::make_shared<dlg::InteractiveColourFontService>());
    for (const char* name : {"M_Page", "M_Paragraph", "M_Font", "M_Search", "M_Replace", "M_Print",
                             "M_PrintPreview", "M_ExportPic"}) {
        if (QLatin1String(name) == QLatin1String("M_ExportPic")) {
            platform::richtext::RichTextBox* box = form->Out->RTFObj();
            box->setSelStart(static_cast<int32_t>(box->text().size()) - 1);
            box->setSelLength(1);
        }
        Walk(form->item(QString::fromLatin1(name)), QString::fromLatin1(name));
    }
    dlg::SetPrintDialogService(Unowned<dlg::PrintDialogService>(prints.operator->()));
    dlg::SetColourFontService(Unowned<dlg::ColourFontService>(fonts.operator->()));
    for (const char* name : {"M_Page", "M_Paragraph", "M_Font", "M_Search", "M_Replace", "M_Print",
                             "M_PrintPreview", "M_ExportPic"})
        EXPECT_TRUE(walked_.contains(QString::fromLatin1(name))) << name << " showed no dialog";
}

QString DialogWalkCaption(QString caption) {
    caption = caption.section(u'\t', 0, 0);
    caption.remove(u'&');
    return caption;
}

void DialogWalkLeaves(QMenu* menu, const QString& prefix,
                      std::vector<std::pair<QString, QAction*>>& out) {
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled()) continue;
        const QString path = prefix + u'/' + DialogWalkCaption(a->text());
        if (a->menu())
            DialogWalkLeaves(a->menu(), path, out);
        else
            out.emplace_back(path, a);
    }
}

// Every item of the main window's menus but Exit: the dialogs and calculator windows they open.
TEST_F(DialogLayoutTest, EveryDialogOfTheMainWindowFits) {
    std::vector<std::pair<QString, QAction*>> items;
    for (QAction* top : main->menuBar()->actions())
        if (top->menu()) DialogWalkLeaves(top->menu(), DialogWalkCaption(top->text()), items);
    ASSERT_FALSE(items.empty());
    QString current;
    for (const auto& [path, action] : items) {
        if (path.endsWith(QLatin1String("/Exit"))) continue;
        current = path;
        calculators->Queue([&](QDialog* d) {
            Check(d, current);
            d->close();
        });
        Walk(action, path);
    }
    EXPECT_GT(walked_.size(), 3);
}

// Message boxes with long titles, as analyses show them: the box is as wide as its title, at
// most as wide as the screen.
TEST_F(DialogLayoutTest, MessageBoxesAreWideEnoughForTheirTitles) {
    dlg::SetMessageService(std::make_shared<dlg::InteractiveMessageService>());
    struct Box {
        const char* prompt;
        int32_t style;
        const char* title;
    };
    const Box boxes[] = {
        {"Try exact methods?\nThis occasionally takes a long time.", dlg::kYesNo | dlg::kQuestion,
         "Korvane pooled odds ratios"},
        {"Results not saved, copy results to report?", dlg::kYesNoCancel | dlg::kQuestion,
         "Mantel Haenzsel test for a two by two series"},
    };
    for (const Box& b : boxes) {
        QAction show(nullptr);
        QObject::connect(&show, &QAction::triggered, [&b] {
            dlg::ShowCenteredMessage(QString::fromUtf8(b.prompt), b.style,
                                     QString::fromUtf8(b.title));
        });
        Walk(&show, QString::fromUtf8(b.title));
    }
    dlg::SetMessageService(Unowned<dlg::MessageService>(&*messages));
    EXPECT_EQ(walked_.size(), 2);
}

}  // namespace
}  // namespace korvane::shell
