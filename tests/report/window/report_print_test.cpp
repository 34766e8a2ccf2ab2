// report_print_test.cpp: a report printed through its window's menu into a PDF file, read back
// with poppler's tools, and the same report in the print preview.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cmath>
#include <map>

#include "platform/dialogs/print_dialog.h"
#include "platform/metafile/wmf_recorder.h"
#include "platform/richtext/rich_text_box.h"
#include "report/report_output.h"
#include "report_window_fixture.h"
#include "reporteditor/page_setup.h"
#include "reporteditor/print_preview.h"
#include "tests/support/office_suite.h"

namespace korvane::report::testing {
namespace {

namespace dlg = platform::dialogs;

// One word of a PDF page as pdftotext -bbox places it, in points.
struct PdfWord {
    int page = 0;
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

QString runTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(tool), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::vector<PdfWord> pdfWords(const QString& pdf) {
    QXmlStreamReader xml(
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    std::vector<PdfWord> words;
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("page")) ++page;
        if (xml.name() != QLatin1String("word")) continue;
        const QXmlStreamAttributes a = xml.attributes();
        PdfWord w;
        w.page = page;
        w.xMin = a.value(QLatin1String("xMin")).toDouble();
        w.yMin = a.value(QLatin1String("yMin")).toDouble();
        w.xMax = a.value(QLatin1String("xMax")).toDouble();
        w.yMax = a.value(QLatin1String("yMax")).toDouble();
        w.text = xml.readElementText();
        words.push_back(w);
    }
    return words;
}

int pdfPageCount(const QString& pdf) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(runTool(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Height of a word's box as the PDF gives it: the font's ascent and descent at its size.
double boxHeight(const QString& family, double points) {
    QFont f(family);
    f.setPointSizeF(points);
    QRawFont raw = QRawFont::fromFont(f);
    raw.setPixelSize(points);
    return raw.ascent() + raw.descent();
}

constexpr int kRows = 40;

// A report as analyses write it: a bold 16-point heading, a table and 10-point lines, two
// results after each other, enough for two A4 pages.
class ReportPrint : public ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        form = NewReport();
        ASSERT_NE(form, nullptr);
        form->resize(900, 700);
        form->show();
        for (int part = 1; part <= 2; ++part) {
            QString rtf =
                QStringLiteral(
                    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\plain\\f0"
                    "\\fs32 /h//{\\b Crosstabs heading%1}\\par\\fs20 "
                    "\\trowd\\cellx2000\\cellx4000\\pard\\intbl Rows%1\\cell "
                    "Columns%1\\cell\\row\\pard ")
                    .arg(part);
            for (int i = 0; i < kRows; ++i)
                rtf += QStringLiteral("Result%1x%2 of the analysis\\par ").arg(part).arg(i);
            reportBuffers().ReportOutputBuffer = rtf + QLatin1Char('}');
            FlushReportText(form->Out);
        }
        box = form->Out->RTFObj();
    }
    // Page Setup, as the user fills it: margins in centimetres.
    void setMargins(const char* left, const char* right, const char* top, const char* bottom) {
        reporteditor::PageDlg::SetShowHook([&](reporteditor::PageDlg& d) {
            const char* values[] = {left, right, top, bottom};
            for (int i = 0; i < 4; ++i) d.margin[i]->setText(QLatin1String(values[i]));
            d.OkButton->click();
        });
        form->item(QStringLiteral("M_Page"))->trigger();
        reporteditor::PageDlg::SetShowHook(nullptr);
    }
    // The words of the report as the user sees them: its text less the hidden help markers.
    QStringList shownWords() const {
        QString text = box->text();
        text.remove(QRegularExpression(QStringLiteral("/h/\\d*/")));
        return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }

    ReportForm* form = nullptr;
    platform::richtext::RichTextBox* box = nullptr;
    dlg::ScopedScriptedPrintDialog printDialog;
};

TEST_F(ReportPrint, MenuPrintToPdfHoldsTheWholeReportAtItsSizesAndMargins) {
    const std::string missing = korvane::testing::MissingOfficePrograms(
        {QStringLiteral("pdftotext"), QStringLiteral("pdfinfo")});
    if (!missing.empty()) GTEST_SKIP() << missing;
    setMargins("2", "1.5", "3", "2");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    // "Print to File (PDF)" in the dialog.
    printDialog->QueuePrint(pdf);
    form->item(QStringLiteral("M_Print"))->trigger();
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(messages->Shown().empty());

    EXPECT_EQ(pdfPageCount(pdf), 2);
    const std::vector<PdfWord> words = pdfWords(pdf);
    std::map<QString, int> printed;
    for (const PdfWord& w : words) ++printed[w.text];
    QStringList lost;
    for (const QString& word : shownWords())
        if (printed[word] == 0) lost << word;
    EXPECT_TRUE(lost.isEmpty()) << lost.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(printed.count(QStringLiteral("/h/")), 0u);
    EXPECT_EQ(printed[QStringLiteral("heading1")], 1);
    EXPECT_EQ(printed[QStringLiteral("Result2x39")], 1);

    // Margins of 2 cm left, 1.5 cm right and 3 cm top, from the paper's edges (72 points an
    // inch, 2.54 cm an inch); A4 is 595 points wide.
    const double left = 2 / 2.54 * 72, top = 3 / 2.54 * 72, right = 595 - 1.5 / 2.54 * 72;
    double minLeft = 1e9, maxRight = 0;
    std::map<int, double> firstTop;
    QStringList wrongHeight;
    for (const PdfWord& w : words) {
        minLeft = std::min(minLeft, w.xMin);
        maxRight = std::max(maxRight, w.xMax);
        if (!firstTop.count(w.page) || w.yMin < firstTop[w.page]) firstTop[w.page] = w.yMin;
        // Every word at the height of its font: 16 points for the headings, 10 for the rest.
        const double points =
            w.text.startsWith(QLatin1String("heading")) || w.text == QLatin1String("Crosstabs")
                ? 16
                : 10;
        if (std::abs(w.yMax - w.yMin - boxHeight(QStringLiteral("Arial"), points)) > 0.05 * points)
            wrongHeight << QStringLiteral("%1 (%2 high)").arg(w.text).arg(w.yMax - w.yMin);
    }
    EXPECT_TRUE(wrongHeight.isEmpty()) << wrongHeight.join(QLatin1Char(' ')).toStdString();
    EXPECT_NEAR(minLeft, left, 1.5);
    EXPECT_LE(maxRight, right + 0.5);
    ASSERT_EQ(firstTop.size(), 2u);
    for (const auto& [page, y] : firstTop) EXPECT_NEAR(y, top, 2) << "page " << page;
}

// A graph prints at the size it has in the report: a black box of 2 by 1 inches.
TEST_F(ReportPrint, GraphPrintsAtItsSize) {
    const std::string missing =
        korvane::testing::MissingOfficePrograms({QStringLiteral("pdftoppm")});
    if (!missing.empty()) GTEST_SKIP() << missing;
    box->setText(QString());
    platform::metafile::WmfRecorder rec(200, 100);
    platform::metafile::WmfBrush black;
    black.color = platform::metafile::wmfRgb(0, 0, 0);
    rec.setBrush(black);
    rec.rectangle(0, 0, 200, 100);
    platform::richtext::RtfPicture graph;
    graph.kind = platform::richtext::RtfPicture::Kind::WindowsMetafile;
    graph.data = rec.bytes();
    graph.picw = 5080;
    graph.pich = 2540;
    QString none;
    form->Out->CursorEnd();
    form->Out->InsertPictureObject(graph, none);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("graph.pdf"));
    printDialog->QueuePrint(pdf);
    form->item(QStringLiteral("M_Print"))->trigger();
    // Drawn at 72 pixels an inch.
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    EXPECT_NEAR(ink.width(), 144, 2);
    EXPECT_NEAR(ink.height(), 72, 2);
}

TEST_F(ReportPrint, MenuPreviewShowsEveryPageOfTheReport) {
    setMargins("2", "1.5", "3", "2");
    std::vector<QString> files;
    int pass = 0;
    reporteditor::ViewFrm::SetPassHook([&](reporteditor::ViewFrm& v) {
        if (pass++ == 0) return;  // the window is not up yet
        files.push_back(v.Page->Draw->loadedFile());
        // The ink on the white sheet: the page picture's dark pixels.
        const QImage sheet = v.Page->grab().toImage();
        QRect ink;
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                if (qGray(sheet.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
        EXPECT_FALSE(ink.isEmpty()) << "page " << files.size() << " is blank";
        if (!ink.isEmpty()) {
            // Where the margins put the text, in the sheet's pixels: the picture covers the
            // printable area. The capitals of a line start a little below its top.
            const double perTwip =
                v.Page->Draw->width() / static_cast<double>(v.metrics.PrintableWidth);
            EXPECT_NEAR(ink.left(), 1134 * perTwip, 2) << "page " << files.size();
            EXPECT_NEAR(ink.top(), 1701 * perTwip, 4) << "page " << files.size();
            EXPECT_LE(ink.right(), (11900 - 850) * perTwip);
        }
        if (v.Command2->isEnabled() && files.size() < 10)
            v.Command2->click();
        else
            v.Command5->click();
    });
    form->item(QStringLiteral("M_PrintPreview"))->trigger();
    reporteditor::ViewFrm::SetPassHook(nullptr);
    // One pass per page, as many pages as the print.
    EXPECT_EQ(files,
              (std::vector<QString>{reporteditor::PageFileName(1), reporteditor::PageFileName(2)}));
    EXPECT_EQ(reporteditor::ViewFrm::Current(), nullptr);
    EXPECT_TRUE(messages->Shown().empty());
}

}  // namespace
}  // namespace korvane::report::testing
