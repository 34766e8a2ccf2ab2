// graph_clipboard_test.cpp: a graph copied from a report, as other programs read the clipboard:
// the started program on an X display of its own (Xvfb), the clipboard read and written by
// xclip, and pastes into a workbook's grid.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>
#include <vector>

#include "graphics/axis_scaling.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_host.h"
#include "graphics/graph_state.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "tests/support/office_suite.h"
#include "tests/support/started_program.h"
#include "tests/support/x_display.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::shell {
namespace {

using korvane::testing::FlushEvents;

// The programs the display tests start, ended when the tests end: every xclip still serving
// the clipboard, then the X server. Nothing of theirs is left running after the tests.
class DisplayPrograms : public ::testing::Environment {
public:
    void TearDown() override {
        for (const std::unique_ptr<QProcess>& owner : clipboardOwners)
            korvane::testing::EndProgram(*owner);
        clipboardOwners.clear();
        server.reset();
    }
    std::unique_ptr<korvane::testing::TestXServer> server;
    std::vector<std::unique_ptr<QProcess>> clipboardOwners;
};

DisplayPrograms* const kDisplayPrograms =
    static_cast<DisplayPrograms*>(::testing::AddGlobalTestEnvironment(new DisplayPrograms));

// The display the tests' application runs on, or why there is none.
struct Display {
    QString name;
    std::string missing;
};

// Starts Xvfb on a free display and puts the test application on it.
Display StartDisplay() {
    Display d;
    d.missing =
        korvane::testing::MissingPrograms({QStringLiteral("Xvfb"), QStringLiteral("xclip")});
    if (!d.missing.empty()) return d;
    kDisplayPrograms->server = std::make_unique<korvane::testing::TestXServer>();
    if (!kDisplayPrograms->server->missing().empty()) {
        d.missing = kDisplayPrograms->server->missing();
        return d;
    }
    d.name = kDisplayPrograms->server->name();
    qputenv("DISPLAY", d.name.toLatin1());
    // The application of every test of this program, made before any other could be.
    static int argc = 3;
    static char name[] = "korvane_display_tests", option[] = "-platform", platform[] = "xcb";
    static char* argv[] = {name, option, platform, nullptr};
    static QApplication* const application = new QApplication(argc, argv);
    Q_UNUSED(application);
    return d;
}

const Display& TestDisplay() {
    static const Display display = StartDisplay();
    return display;
}

// What xclip reads of the clipboard as the given target; the application answers the
// request from its event loop meanwhile.
QByteArray ReadClipboard(const QString& target) {
    QProcess xclip;
    korvane::testing::EndWithTestProgram(xclip);
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                 QStringLiteral("-t"), target});
    QElapsedTimer clock;
    clock.start();
    while (!xclip.waitForFinished(5) && clock.elapsed() < 20000) QCoreApplication::processEvents();
    const QByteArray out = xclip.readAllStandardOutput();
    korvane::testing::EndProgram(xclip);
    return out;
}

// Another program owning the clipboard with the given text. xclip stays in the foreground
// (-quiet) as a child of this program, serving the clipboard until another program takes it;
// the one still serving at the end is ended with the tests.
QProcess* OfferText(const QByteArray& text) {
    auto xclip = std::make_unique<QProcess>();
    korvane::testing::EndWithTestProgram(*xclip);
    xclip->setStandardOutputFile(QProcess::nullDevice());
    xclip->start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-selection"),
                                           QStringLiteral("clipboard"), QStringLiteral("-quiet")});
    xclip->write(text);
    xclip->closeWriteChannel();
    // It says so once it owns the clipboard.
    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    while (!said.contains("Waiting for selection") && clock.elapsed() < 20000 &&
           xclip->state() != QProcess::NotRunning) {
        xclip->waitForReadyRead(50);
        said += xclip->readAllStandardError();
    }
    clock.restart();
    while (QGuiApplication::clipboard()->ownsClipboard() && clock.elapsed() < 5000)
        QCoreApplication::processEvents();
    kDisplayPrograms->clipboardOwners.push_back(std::move(xclip));
    return kDisplayPrograms->clipboardOwners.back().get();
}

class GraphClipboard : public korvane::testing::StartedProgramTest {
protected:
    void SetUp() override {
        const Display& display = TestDisplay();
        if (!display.missing.empty()) {
            if (korvane::testing::RunningInCi())
                FAIL() << display.missing
                       << ": CI runs the clipboard checks (./test.sh installs them)";
            GTEST_SKIP() << display.missing << ": the clipboard check is skipped";
        }
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        started_ = true;
        StartedProgramTest::SetUp();
    }
    void TearDown() override {
        if (started_) StartedProgramTest::TearDown();
    }

    // A report holding a typed line and a graph sent from the Graphics menu's routine.
    report::ReportForm* ReportWithGraph() {
        report::ReportForm* report = NewReport();
        if (report == nullptr) return nullptr;
        report->Out->RTFObj()->setText(QStringLiteral("Weights"));
        graphics::Scale() = graphics::AxisScale{0, 1, 3.2, 47.8};
        if (!graphics::OpenCloseGraphMetafile(true)) return nullptr;
        int32_t mode = 3;
        graphics::DrawAxes(true, QStringLiteral("Weight by age"), mode, 0);
        graphics::OpenCloseGraphMetafile(false);
        listChooser->answers.push_back(QStringLiteral("Report 1"));  // the report to send it to
        worksheet::CallMenuRoutine(worksheet::kSendGraphToReport, {150600, 0});
        FlushEvents();
        return report::reportTable().currentReport();
    }
    // Selects the report's picture alone, as a click on it does.
    static bool SelectPicture(report::ReportForm& report) {
        platform::richtext::RichTextBox* box = report.Out->RTFObj();
        int at = 0;
        while (at < box->document()->characterCount() &&
               box->document()->characterAt(at) != QChar::ObjectReplacementCharacter)
            ++at;
        if (at == box->document()->characterCount()) return false;
        QTextCursor c(box->document());
        c.setPosition(at);
        c.setPosition(at + 1, QTextCursor::KeepAnchor);
        box->setTextCursor(c);
        return true;
    }

    bool started_ = false;
};

TEST_F(GraphClipboard, CopiedGraphIsOfferedAsAPictureBesideItsRichText) {
    report::ReportForm* report = ReportWithGraph();
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(SelectPicture(*report));
    report->item(QStringLiteral("M_Copy"))->trigger();
    FlushEvents();

    const QList<QByteArray> targets = ReadClipboard(QStringLiteral("TARGETS")).split('\n');
    EXPECT_TRUE(targets.contains("image/png")) << targets.join(' ').toStdString();
    EXPECT_TRUE(targets.contains("image/svg+xml")) << targets.join(' ').toStdString();
    EXPECT_TRUE(targets.contains("text/rtf")) << targets.join(' ').toStdString();
    // The drawing as vectors: an SVG document holding the graph's lines.
    const QByteArray svg = ReadClipboard(QStringLiteral("image/svg+xml"));
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    EXPECT_TRUE(svg.contains("<polyline") || svg.contains("<path") || svg.contains("<line"));
    const QImage picture = QImage::fromData(ReadClipboard(QStringLiteral("image/png")), "PNG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 100);
    EXPECT_GT(picture.height(), 100);
    // The axes are drawn: some pixels are dark, most are the white ground.
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
    EXPECT_LT(dark, picture.width() * picture.height() / 2);
    EXPECT_TRUE(ReadClipboard(QStringLiteral("text/rtf")).contains("\\pict"));
    // As text the picture is nothing, not an invisible object character.
    EXPECT_FALSE(QString::fromUtf8(ReadClipboard(QStringLiteral("UTF8_STRING")))
                     .contains(QChar::ObjectReplacementCharacter));
}

TEST_F(GraphClipboard, TextCopiedWithAGraphPastesIntoCellsWithoutTheObjectCharacter) {
    report::ReportForm* report = ReportWithGraph();
    ASSERT_NE(report, nullptr);
    report->Out->RTFObj()->selectAll();
    report->item(QStringLiteral("M_Copy"))->trigger();
    FlushEvents();
    const QString text = QString::fromUtf8(ReadClipboard(QStringLiteral("UTF8_STRING")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Weights"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar::ObjectReplacementCharacter));

    worksheet::WorksheetForm* book = NewWorkbook();
    ASSERT_NE(book, nullptr);
    const auto pasted = [&] {
        book->book().setActiveCell(1, 1);
        book->book().setSelection(1, 1, 1, 1);
        book->menuAction(QStringLiteral("M_Edit_3"))->trigger();  // Paste
        FlushEvents();
        QString cells;
        for (int r = 1; r <= 6; ++r) cells += book->book().entry(r, 1) + u'|';
        return cells;
    };
    QString cells = pasted();
    EXPECT_TRUE(cells.startsWith(QStringLiteral("Weights|"))) << cells.toStdString();
    EXPECT_FALSE(cells.contains(QChar::ObjectReplacementCharacter)) << cells.toStdString();

    // The same character in text another program offers.
    OfferText((QStringLiteral("before") + QChar(QChar::ObjectReplacementCharacter) +
               QStringLiteral("after\n"))
                  .toUtf8());
    // It goes over the first paste: the question of replacing its cells is answered Yes.
    messages->Queue(korvane::platform::dialogs::kResultYes);
    cells = pasted();
    EXPECT_TRUE(cells.startsWith(QStringLiteral("beforeafter|"))) << cells.toStdString();
}

// Another program's offer ends once this program copies: the xclip that serves it goes with
// the clipboard it served, so no test leaves one running.
TEST_F(GraphClipboard, AnotherProgramsOfferEndsWhenTheProgramCopies) {
    QProcess* other = OfferText("offered by another program\n");
    ASSERT_EQ(other->state(), QProcess::Running);
    report::ReportForm* report = NewReport();
    ASSERT_NE(report, nullptr);
    report->Out->RTFObj()->setText(QStringLiteral("Weights"));
    report->Out->RTFObj()->selectAll();
    report->item(QStringLiteral("M_Copy"))->trigger();
    QElapsedTimer clock;
    clock.start();
    while (other->state() != QProcess::NotRunning && clock.elapsed() < 20000) {
        QCoreApplication::processEvents();
        other->waitForFinished(5);
    }
    EXPECT_EQ(other->state(), QProcess::NotRunning);
    EXPECT_TRUE(QGuiApplication::clipboard()->ownsClipboard());
}

}  // namespace
}  // namespace korvane::shell
