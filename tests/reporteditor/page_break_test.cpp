// page_break_test.cpp: long reports with tables and pictures printed to PDF and read back with
// poppler's tools: every line once and whole, pages breaking between lines, table rows and
// before pictures, and the preview's pages the same.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <map>

#include "pdf_printer_fixture.h"
#include "platform/metafile/wmf_recorder.h"
#include "reporteditor/printing.h"
#include "tests/support/office_suite.h"

namespace korvane::reporteditor {
namespace {

QString runTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(tool), args);
    if (!p.waitForFinished(300000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One word of a PDF page as pdftotext -bbox places it, in points from the page's top.
struct PdfWord {
    int page = 0;
    QString text;
    double yMin = 0, yMax = 0;
};

std::vector<PdfWord> pdfWords(const QString& pdf) {
    QXmlStreamReader xml(
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    std::vector<PdfWord> words;
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("page")) ++page;
        if (xml.name() != QLatin1String("word")) continue;
        PdfWord w;
        w.page = page;
        w.yMin = xml.attributes().value(QLatin1String("yMin")).toDouble();
        w.yMax = xml.attributes().value(QLatin1String("yMax")).toDouble();
        w.text = xml.readElementText();
        words.push_back(w);
    }
    return words;
}

// A black box of 3 by 1.5 inches.
QByteArray graphRtf() {
    platform::metafile::WmfRecorder rec(300, 150);
    platform::metafile::WmfBrush black;
    black.color = platform::metafile::wmfRgb(0, 0, 0);
    rec.setBrush(black);
    rec.rectangle(0, 0, 300, 150);
    return "{\\pict\\wmetafile8\\picw7620\\pich3810\\picwgoal4320\\pichgoal2160 " +
           rec.bytes().toHex() + "}";
}

constexpr double kPictureInches = 1.5;
// Half an inch all round: 36 points from each edge of the A4 page (595 x 842 points).
constexpr int32_t kMargin = 720;
constexpr double kTop = 36, kBottom = 842 - 36;

// Results as analyses write them, each line and table cell with a word of its own: a bold
// heading with its hidden help marker, lines with a superscript, a table of three rows, and
// every fourth result a graph. The number of those words goes to lines.
QByteArray makeReport(int results, int& lines) {
    const QByteArray graph = graphRtf();
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\plain\\f0\\fs20 ";
    lines = 0;
    for (int r = 0; r < results; ++r) {
        rtf += "{\\v /h/" + QByteArray::number(100 + r) + "/}\\b\\fs28 Heading" +
               QByteArray::number(r) + "\\b0\\fs20\\par ";
        ++lines;
        for (int i = 0; i < 45; ++i, ++lines)
            rtf += "Line" + QByteArray::number(lines) + " mean = 1.5 SD\\super 2\\nosupersub\\par ";
        for (int row = 0; row < 3; ++row) {
            rtf += "\\trowd\\cellx3000\\cellx6000";
            for (int c = 0; c < 2; ++c, ++lines)
                rtf += "\\pard\\intbl Cell" + QByteArray::number(lines) + "\\cell ";
            rtf += "\\row ";
        }
        rtf += "\\pard\\par ";
        if (r % 4 == 3) rtf += graph + "\\par ";
    }
    return rtf + "}";
}

// The words that stand for the report's lines: each printed once.
QStringList lineWords(const std::vector<PdfWord>& words) {
    static const QRegularExpression line(QStringLiteral("^(Heading|Line|Cell)\\d+$"));
    QStringList out;
    for (const PdfWord& w : words)
        if (line.match(w.text).hasMatch()) out << w.text;
    return out;
}

class PageBreakTest : public testing::PdfPrinterTest {
protected:
    void SetUp() override {
        PdfPrinterTest::SetUp();
        missing_ = korvane::testing::MissingOfficePrograms(
            {QStringLiteral("pdftotext"), QStringLiteral("pdftoppm")});
    }
    int32_t render(bool previewOnly) {
        PrintPageMetrics m;
        return RenderPages(*box, printer.get(), PageMargins{kMargin, kMargin, kMargin, kMargin}, 0,
                           0, previewOnly, m);
    }
    std::string missing_;
};

TEST_F(PageBreakTest, EveryLineOfAReportOfTwoTo300PagesIsPrintedOnceAndWhole) {
    if (!missing_.empty()) GTEST_SKIP() << missing_;
    for (const int results : {2, 9, 380}) {
        SCOPED_TRACE(results);
        int lines = 0;
        ASSERT_TRUE(box->setTextRtf(makeReport(results, lines)).ok());
        const int32_t pages = render(false);
        ASSERT_TRUE(QFile::exists(pdf));
        EXPECT_TRUE(messages->Shown().empty());
        EXPECT_EQ(testing::PdfPages(pdf), pages);
        if (results == 2) {
            EXPECT_EQ(pages, 2);
        }
        if (results == 380) {
            EXPECT_GE(pages, 300);
        }

        const std::vector<PdfWord> words = pdfWords(pdf);
        const QStringList printed = lineWords(words);
        EXPECT_EQ(printed.size(), lines);
        std::map<QString, int> times;
        for (const QString& w : printed) ++times[w];
        QStringList twice;
        for (const auto& [w, n] : times)
            if (n != 1) twice << QStringLiteral("%1 (%2 times)").arg(w).arg(n);
        EXPECT_TRUE(twice.isEmpty()) << twice.mid(0, 20).join(u' ').toStdString();
        EXPECT_EQ(static_cast<int>(times.size()), lines);
        // Each word within the text rectangle of its page: no line runs past a page's edge.
        QStringList outside;
        for (const PdfWord& w : words)
            if (w.yMin < kTop - 1 || w.yMax > kBottom + 1)
                outside << QStringLiteral("%1 on page %2 at %3-%4")
                               .arg(w.text)
                               .arg(w.page)
                               .arg(w.yMin)
                               .arg(w.yMax);
        EXPECT_TRUE(outside.isEmpty()) << outside.mid(0, 20).join(u'\n').toStdString();
        QFile::remove(pdf);

        // The preview's pages are the printed ones.
        EXPECT_EQ(render(true), pages);
        DeletePageFiles(pages);
    }
}

// A page ends before a graph that does not fit on it: each graph's ink an inch from the left
// edge is as tall as the graph, on the printed pages and on the preview's. Twenty graphs, each
// after 37 lines, fall at every height of a page, some where the page has too little room.
TEST_F(PageBreakTest, AGraphThatDoesNotFitStartsTheNextPage) {
    if (!missing_.empty()) GTEST_SKIP() << missing_;
    constexpr int kGraphs = 20;
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\plain\\f0\\fs20 ";
    for (int g = 0; g < kGraphs; ++g) {
        for (int i = 0; i < 37; ++i) rtf += "Line" + QByteArray::number(g * 37 + i) + "\\par ";
        rtf += graphRtf() + "\\par ";
    }
    ASSERT_TRUE(box->setTextRtf(rtf + "}").ok());
    const int32_t pages = render(false);
    ASSERT_GE(pages, 5);
    const QString prefix = dir.filePath(QStringLiteral("page"));
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), pdf, prefix});
    struct Sheet {
        QImage image;
        double dpi;
    };
    std::vector<Sheet> sheets;
    for (int i = 1; i <= pages; ++i) {
        QImage png(prefix + QStringLiteral("-%1.png").arg(i, 2, 10, QLatin1Char('0')));
        if (png.isNull()) png.load(prefix + QStringLiteral("-%1.png").arg(i));
        ASSERT_FALSE(png.isNull()) << "page " << i;
        sheets.push_back({png, 72});
    }
    ASSERT_EQ(render(true), pages);
    // A page picture covers the printable area, here the whole sheet, at the toolkit's
    // reference resolution.
    const double pictureDpi = QPicture().logicalDpiY();
    for (int i = 1; i <= pages; ++i) {
        QPicture picture;
        ASSERT_TRUE(picture.load(PageFileName(i)));
        QImage sheet(static_cast<int>(8.27 * pictureDpi), static_cast<int>(11.69 * pictureDpi),
                     QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        p.drawPicture(0, 0, picture);
        p.end();
        sheets.push_back({sheet, pictureDpi});
    }
    DeletePageFiles(pages);

    int graphs = 0;
    for (size_t s = 0; s < sheets.size(); ++s) {
        const QImage& sheet = sheets[s].image;
        const int tall = static_cast<int>(kPictureInches * sheets[s].dpi);
        const int x = static_cast<int>(sheets[s].dpi);
        int run = 0;
        for (int y = 0; y <= sheet.height(); ++y) {
            if (y < sheet.height() && qGray(sheet.pixel(x, y)) < 128) {
                ++run;
                continue;
            }
            // Letters are far shorter than a graph.
            if (run > tall / 4) {
                EXPECT_NEAR(run, tall, 3) << "sheet " << s + 1 << " at " << y - run;
                ++graphs;
            }
            run = 0;
        }
    }
    EXPECT_EQ(graphs, 2 * kGraphs);  // printed and previewed
}

// Sections that end in a page break, each starting a page of its own: 300 sections, the 150th
// of 90 lines (two pages, here and in LibreOffice's default page of a file without one), every
// third opening with a table. Printed, previewed, saved and opened again, and the saved file
// opened by LibreOffice Writer: 301 pages (LibreOffice 7.4 prints the same report so, soffice
// --convert-to pdf and pdfinfo), each section's heading on its own page.
TEST_F(PageBreakTest, SectionsEndingInAPageBreakEachStartAPage) {
    if (!missing_.empty()) GTEST_SKIP() << missing_;
    const std::string office = korvane::testing::MissingOfficePrograms(
        {QStringLiteral("soffice"), QStringLiteral("pdfinfo")});
    if (!office.empty()) GTEST_SKIP() << office;
    constexpr int kSections = 300, kLong = 150, kPages = kSections + 1;
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\plain\\f0\\fs20 ";
    for (int s = 0; s < kSections; ++s) {
        const QByteArray heading = "Section" + QByteArray::number(s);
        if (s % 3 == 1)
            rtf += "\\trowd\\cellx3000\\cellx6000\\pard\\intbl " + heading +
                   "\\cell n\\cell\\row\\pard ";
        else
            rtf += "\\b " + heading + "\\b0\\par ";
        for (int i = 0; i < (s == kLong ? 90 : 4); ++i) rtf += "mean = 1.5\\par ";
        rtf += s + 1 < kSections ? "end\\page " : "end\\par ";
    }
    rtf += "}";
    // The page each section's heading is printed on.
    auto expectHeadingsOnTheirPages = [&](const QString& file) {
        std::map<QString, int> pageOf;
        for (const PdfWord& w : pdfWords(file))
            if (w.text.startsWith(QLatin1String("Section"))) pageOf[w.text] = w.page;
        QStringList wrong;
        for (int s = 0; s < kSections; ++s) {
            const QString heading = QStringLiteral("Section%1").arg(s);
            const int page = s + 1 + (s > kLong ? 1 : 0);
            if (pageOf[heading] != page)
                wrong << QStringLiteral("%1 on page %2").arg(heading).arg(pageOf[heading]);
        }
        EXPECT_TRUE(wrong.isEmpty()) << wrong.mid(0, 20).join(u' ').toStdString();
    };
    auto pdfinfoPages = [](const QString& file) {
        static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
        return pages.match(runTool(QStringLiteral("pdfinfo"), {file})).captured(1).toInt();
    };

    ASSERT_TRUE(box->setTextRtf(rtf).ok());
    EXPECT_EQ(render(false), kPages);
    EXPECT_EQ(pdfinfoPages(pdf), kPages);
    expectHeadingsOnTheirPages(pdf);
    EXPECT_EQ(render(true), kPages);
    DeletePageFiles(kPages);

    QString saved = dir.filePath(QStringLiteral("sections.rtf"));
    ASSERT_EQ(ed.SaveFileRTF(saved), 0);
    ed.Clear();
    ASSERT_EQ(ed.OpenFileRTF(saved), 0);
    QFile::remove(pdf);
    EXPECT_EQ(render(false), kPages);
    EXPECT_EQ(pdfinfoPages(pdf), kPages);
    expectHeadingsOnTheirPages(pdf);
    EXPECT_TRUE(messages->Shown().empty());

    const QString out = dir.filePath(QStringLiteral("office"));
    ASSERT_TRUE(QDir().mkpath(out));
    const auto run = korvane::testing::ConvertWithOffice({saved}, QStringLiteral("pdf"), out);
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    const QString officePdf = out + QStringLiteral("/sections.pdf");
    EXPECT_EQ(pdfinfoPages(officePdf), kPages);
    expectHeadingsOnTheirPages(officePdf);
}

}  // namespace
}  // namespace korvane::reporteditor
