// report_tables_test.cpp: the tables of the shipped templates filled with texts wider than
// their columns keep every cell under its heading, in the report window and in the saved RTF as
// an office suite lays it out.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_format.h"
#include "report/report_output.h"
#include "report_window_fixture.h"
#include "tests/support/office_suite.h"
#include "tests/support/tab_column_faults.h"

namespace korvane::report::testing {
namespace {

// The block's rows, each a value for each name in turn; then the block goes.
void FillRows(const QStringList& names, const std::vector<QStringList>& rows) {
    // Each row first calls for a fresh copy of the block and then fills that copy's fields by
    // name, names[i] taking row[i]. A row shorter than names gives empty strings for the rest,
    // since value(i) returns a default QString past the end.
    for (const QStringList& row : rows) {
        RepeatTemplateBlock();
        for (qsizetype i = 0; i < names.size(); ++i) FillTemplateField(names[i], row.value(i));
    }
    // One call uses up one block, so a template with several blocks needs one FillRows for each,
    // in the order they stand in the template.
    DropTemplateBlock();
}

void FillFields(const std::vector<std::pair<QString, QString>>& fields) {
    // The pairs are a list and not a map, so they are filled in the order given and a name may
    // come twice, as "pc" does for lifetab.rtf, with a call for each.
    for (const auto& [name, value] : fields) FillTemplateField(name, value);
}

// What the tables leave of the template: each further field "1", each further block dropped.
void FillTheRest() {
    // The limit keeps a template that stops changing, for instance when FirstPendingField finds no
    // name, from hanging the test: the loop then ends after 1000 turns.
    for (int guard = 0; guard < 1000; ++guard) {
        const QString& rest = reportBuffers().TemplateBuffer;
        // Both positions are looked up again on every turn, because dropping a block or filling a
        // field changes the buffer.
        const qsizetype block = rest.indexOf(QStringLiteral("/bs/"));
        const qsizetype field = rest.indexOf(QStringLiteral("/*"));
        if (block < 0 && field < 0) break;
        QString name;
        // Whichever marker comes first is handled first. A block that begins before the next field
        // goes as a whole, so the fields inside it are not filled one by one; a field ahead of the
        // block gets its "1".
        if (block >= 0 && (field < 0 || block < field))
            DropTemplateBlock();
        else if (FirstPendingField(&name))
            FillTemplateField(name, QStringLiteral("1"));
    }
    // Callers flush the text to the report only after this call, once no block or field marker is
    // left in the buffer.
    CloseReportText();
}

// A row of words the office suite set on one line, and where each begins.
struct TablePdfWord {
    QString text;
    // The left and top edges of the word's box, in points, with y measured down from the top of
    // its page.
    double x = 0, y = 0;
    int page = 0;
};

std::vector<TablePdfWord> TablePdfWords(const QString& pdf) {
    QProcess text;
    text.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
               {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    // Only xMin, yMin and the text are captured; the other attributes are passed over by [^>]*.
    // The pattern relies on xMin and yMin being the first two attributes, in that order.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    std::vector<TablePdfWord> words;
    // Piece 0 is what precedes the first page tag and holds no words, so the index p is also the
    // page number, counted from 1.
    const QStringList pages = out.split(QStringLiteral("<page "));
    for (qsizetype p = 0; p < pages.size(); ++p)
        for (auto it = word.globalMatch(pages[p]); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QString t = m.captured(3);
            // The output is markup, so an ampersand in the text arrives escaped and must be turned
            // back before words are compared.
            t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            words.push_back({t, m.captured(1).toDouble(), m.captured(2).toDouble(), int(p)});
        }
    return words;
}

// The x of each word, on the first line that holds them all in this order.
std::optional<std::vector<double>> WordsOnALine(const std::vector<TablePdfWord>& words,
                                                const QStringList& wanted) {
    // Words whose tops round to the same half point count as one line: 119.9 and 120.1 both give
    // 240. The page is part of the key, so equal heights on two pages stay apart, and the map's
    // order makes "first line" mean the earliest page and then the highest line.
    std::map<std::pair<int, long>, std::vector<TablePdfWord>> lines;
    for (const TablePdfWord& w : words) lines[{w.page, std::lround(w.y * 2)}].push_back(w);
    for (auto& [y, line] : lines) {
        // Words arrive in the order of the tool's output, which need not run from left to right,
        // while the search below does.
        std::sort(line.begin(), line.end(),
                  [](const TablePdfWord& a, const TablePdfWord& b) { return a.x < b.x; });
        std::vector<double> xs;
        size_t from = 0;
        // The search only moves forward and skips words that are not wanted. For the wanted row
        // "0", "0.979899", "100", "*", "*", "*" on a line starting "0 to 1", it takes "0", passes
        // "to" and "1", and then gives each "*" a position of its own because from moves on after
        // every match.
        for (const QString& w : wanted) {
            while (from < line.size() && line[from].text != w) ++from;
            if (from == line.size()) break;
            xs.push_back(line[from++].x);
        }
        // A line that ran out of words early leaves xs shorter than wanted, and the next line is
        // tried from its beginning.
        if (xs.size() == size_t(wanted.size())) return xs;
    }
    return std::nullopt;
}

// A heading line and a row of the same table: the first word of each cell of the row and the
// heading's word over it. A heading broken to fit the page is read from the report: the first
// words of the cells of the first line of the paragraph that begins with headingStart.
struct Column {
    // Both lists need one entry per compared cell, in the same order, since they are matched by
    // index. When headingStart is set, heading stays empty and is not used.
    QStringList heading, row;
    const char* headingStart = nullptr;
};

QStringList HeadingWords(const QTextDocument& report, const QString& start) {
    QStringList words;
    for (QTextBlock b = report.begin(); b.isValid(); b = b.next()) {
        if (!b.text().startsWith(start)) continue;
        // The section ends at the first forced line break, so the broken-off parts of a heading
        // are left out. Empty cells are skipped: a heading that starts with a tab, such as
        // "\tSepal.Length_", gives its first word from the second cell.
        for (const QString& cell : b.text().section(QChar::LineSeparator, 0, 0).split(u'\t'))
            if (!cell.trimmed().isEmpty()) words << cell.trimmed().section(u' ', 0, 0);
        // Only the first matching paragraph is read. Without a match the list is empty, and the
        // caller's size check fails.
        break;
    }
    return words;
}

struct TableCase {
    const char* name;
    // It must fill the blocks and fields in the template's own order; what it leaves over is
    // cleared by FillTheRest.
    std::function<void()> fill;  // after the template is loaded
    std::vector<Column> columns;
};

const TableCase kTables[] = {
    {"tukey.rtf",
     [] {
         // The values go in without brackets. The expected row word "(-20.111111" therefore
         // includes a bracket that the template itself puts before the lower limit.
         FillFields({{"method", "Tukey"},
                     {"q", "3.772929"},
                     {"d", "2.667857"},
                     {"psd", "12.5"},
                     {"cn", "10"},
                     {"pc", "95"}});
         FillRows({"cf1", "cf2", "delta", "lci", "uci", "t", "p"},
                  {{"weight_group_1", "weight_group_2", "-12.345678", "-20.111111", "-4.580245",
                    "4.123456", "0.0123"},
                   {"weight_group_1", "weight_group_3", "-1.5", "-9.265433", "6.265433", "0.5",
                    "0.93"}});
     },
     {{{"Contrast", "Difference", "(95%", "q", "P"},
       {"weight_group_1", "-12.345678", "(-20.111111", "4.123456", "0.0123"}}}},
    {"mantel.rtf",
     [] {
         FillRows({"st", "a", "b", "c", "d", "lb"},
                  {{"1", "123456789012", "234567890123", "345678901234", "456789012345", ""},
                   {"2", "3", "4", "5", "6", ""}});
         FillFields({{"pc", "95"}, {"method", "CML"}});
         // The limits of stratum 1 come as a row of their own, with stratum and ratio empty, so
         // that row is compared only by "1.714275" under "95%".
         FillRows({"st", "or", "lci", "uci", "wt", "dwt", "lb"},
                  {{"1", "1.714286", "*", "*", "50.01", "49.99", ""},
                   {"", "", "1.714275", "1.714297", "", "", " * [Woolf limits]"},
                   {"2", "0.3", "0.05", "1.8", "49.99", "50.01", ""}});
     },
     {{{"Stratum", "a", "b", "c", "d"},
       {"1", "123456789012", "234567890123", "345678901234", "456789012345"}},
      {{"Stratum", "OR", "95%", "M-H", "D-L"}, {"2", "0.3", "0.05", "49.99", "50.01"}},
      {{"95%"}, {"1.714275"}}}},
    {"describe.rtf",
     [] {
         // As the univariate summary writes it, for iris by Species.
         for (const char* title : {"Sepal.Length_Species_setosa", "Sepal.Length_Species_versicolor",
                                   "Sepal.Length_Species_virginica"}) {
             RepeatTemplateBlock();
             FillTemplateField("title", title);
         }
         // The copies for the three titles are done, so the block goes and the next calls reach
         // the block of the result rows.
         DropTemplateBlock();
         for (const QStringList& row :
              {QStringList{"Mean", "5.006", "5.936", "6.588"},
               QStringList{"Variance", "0.124249", "0.266433", "0.404343"}}) {
             RepeatTemplateBlock();
             FillTemplateField("title", row[0]);
             for (int i = 1; i < 4; ++i) {
                 // This block is nested in the row's block: it is repeated once for each of the
                 // three values and dropped at the end of each row, while the outer block is
                 // dropped only after the last row.
                 RepeatTemplateBlock();
                 FillTemplateField("result", row[i]);
             }
             DropTemplateBlock();
         }
         DropTemplateBlock();
     },
     {{{}, {"5.006", "5.936", "6.588"}, "\tSepal.Length_"}}},
    {"probmore.rtf",
     [] {
         FillFields({{"itr", "4"},
                     {"sxx", "1.2"},
                     {"sxy", "2.3"},
                     {"syy", "4.5"},
                     {"var_b", "0.01"},
                     {"het", "without heterogeneity"},
                     {"seb", "0.1"}});
         // The next block gets no rows here. It has to go first, or FillRows would fill it instead
         // of the table of observations.
         DropTemplateBlock();
         FillRows({"obs", "dose", "sub", "res", "exp", "dev"},
                  {{"1", "0.0001", "50", "6", "5.995416", "0.004584"},
                   {"2", "0.001", "50", "20", "19.21", "0.79"}});
     },
     {{{"Row", "Dose", "Subjects", "Responders", "Expected", "Deviation"},
       {"1", "0.0001", "50", "6", "5.995416", "0.004584"}}}},
    {"lifetab.rtf",
     [] {
         FillRows({"int", "death", "wdrawn", "risk", "nx", "q"},
                  {{"0 to 1", "2", "1", "100", "99.5", "0.020101"},
                   {"1 to 2", "3", "0", "97", "97", "0.030928"},
                   {"2 up", "1", "0", "94", "*", "*"}});
         FillFields({{"pc", "95"}, {"pc", "95"}});
         FillRows({"int", "p", "lx", "var", "lci", "uci"},
                  {{"0 to 1", "0.979899", "100", "*", "*", "*"},
                   {"1 to 2", "0.969072", "97.989899", "72.344914", "93.871277", "99.340707"},
                   {"2 up", "*", "94.959596", "50.221307", "88.546391", "97.876458"}});
     },
     {{{"Interval", "P(survival)", "Survivors", "SE", "Lower", "Upper"},
       {"0", "0.979899", "100", "*", "*", "*"}},
      {{"Interval", "P(survival)", "Survivors", "SE", "Lower", "Upper"},
       {"1", "0.969072", "97.989899", "72.344914", "93.871277", "99.340707"}}}},
};

using ReportTables = ReportWindowTest;

TEST_F(ReportTables, EveryCellStandsUnderItsHeadingInTheReportAndItsRtf) {
    ReportForm* f = NewReport();
    ASSERT_NE(f, nullptr);
    f->resize(1000, 800);
    f->show();
    platform::richtext::RichTextBox* box = f->Out->RTFObj();
    // All templates are added one after another to the same report, so a single layout check and a
    // single saved file cover every table.
    for (const TableCase& c : kTables) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadReportTemplate(QString::fromLatin1(c.name)));
        c.fill();
        FillTheRest();
        FlushReportText(f->Out);
    }
    // Pending resize and layout events have to run before the page width and the cell positions
    // are measured.
    QCoreApplication::processEvents();
    const qreal page = platform::richtext::twipsToUnits(box->rightMargin());
    // Guards the check below against a report that has no usable width yet.
    ASSERT_GT(page, 300);
    const QStringList faults = korvane::testing::LaidOutTabColumnFaults(*box->document(), page);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();

    // The saved report as an office suite sets it.
    const std::string missing = korvane::testing::MissingOfficePrograms(
        {QStringLiteral("soffice"), QStringLiteral("pdftotext")});
    // The skip comes after the checks on the window, so those still run on a machine without the
    // office suite.
    if (!missing.empty()) GTEST_SKIP() << missing;
    QTemporaryDir dir;
    QString rtf = dir.filePath(QStringLiteral("tables.rtf"));
    ASSERT_EQ(f->Out->SaveFileRTF(rtf), 0);
    const auto run = korvane::testing::ConvertWithOffice({rtf}, QStringLiteral("pdf"), dir.path());
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    const std::vector<TablePdfWord> words =
        TablePdfWords(dir.filePath(QStringLiteral("tables.pdf")));
    // A conversion or a text extraction that yields nothing gives an empty list, which is reported
    // here rather than as a missing row in every table.
    ASSERT_FALSE(words.empty());
    for (const TableCase& c : kTables)
        for (const Column& column : c.columns) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(c.name, column.row.join(u' ')).toStdString());
            const QStringList headingWords =
                column.headingStart != nullptr
                    ? HeadingWords(*box->document(), QString::fromLatin1(column.headingStart))
                    : column.heading;
            // The loop below uses one index for both lists. This also catches a heading paragraph
            // that was not found in the report.
            ASSERT_EQ(headingWords.size(), column.row.size());
            const auto heading = WordsOnALine(words, headingWords);
            const auto row = WordsOnALine(words, column.row);
            ASSERT_TRUE(heading && row);
            // Left edges are compared, in points, so a cell passes when it begins at its heading's
            // tab stop, however wide its text is.
            for (size_t i = 0; i < heading->size(); ++i)
                EXPECT_NEAR((*row)[i], (*heading)[i], 0.6)
                    << headingWords[qsizetype(i)].toStdString();
        }
}

// Tukey's table of three arms with names of 60 characters, as One Way writes it: the long
// labels break under "Contrast", and every other cell, the P value whole, stands on the row's
// first line at the stop of its heading, in a narrow window and a wide one.
TEST_F(ReportTables, LongLabelsBreakAndThePValuesStayUnderTheirHeading) {
    const QString arms[3] = {
        QStringLiteral("Patients given the standard regimen of care at the 1st visit"),
        QStringLiteral("Patients given the new regimen of care at the second clinics"),
        QStringLiteral("Patients given no treatment at all in the observation groups")};
    // The labels must stay this long for the test to mean anything: shorter ones might fit their
    // column and never break.
    for (const QString& arm : arms) ASSERT_EQ(arm.size(), 60);
    // The texts contain spaces, where a line could break, so comparing the whole cell later shows
    // that none was split. Their order is that of the rows filled below.
    const QStringList p = {QStringLiteral("P < 0.0001"), QStringLiteral("P = 0.001"),
                           QStringLiteral("P = 0.5656 (first P >= 0.05)")};
    for (const int windowWidth : {700, 1400}) {
        SCOPED_TRACE(windowWidth);
        // Each width gets a new report, so the heading and rows found below belong to this width
        // alone.
        ReportForm* f = NewReport();
        ASSERT_NE(f, nullptr);
        f->resize(windowWidth, 800);
        f->show();
        platform::richtext::RichTextBox* box = f->Out->RTFObj();
        ASSERT_TRUE(LoadReportTemplate(QStringLiteral("tukey.rtf")));
        FillFields({{"method", "Tukey"},
                    {"q", "3.772929"},
                    {"d", "2.667857"},
                    {"psd", "12.5"},
                    {"cn", "10"},
                    {"pc", "95"}});
        FillRows({"cf1", "cf2", "delta", "lci", "uci", "t", "p"},
                 {{arms[0], arms[1], "-12.345678", "-20.111111", "-4.580245", "6.123456", p[0]},
                  {arms[0], arms[2], "-7.5", "-15.265433", "0.265433", "3.4", p[1]},
                  {arms[1], arms[2], "1.5", "-6.265433", "9.265433", "0.5", p[2]}});
        FillTheRest();
        FlushReportText(f->Out);
        QCoreApplication::processEvents();
        const qreal page = platform::richtext::twipsToUnits(box->rightMargin());
        const QStringList faults = korvane::testing::LaidOutTabColumnFaults(*box->document(), page);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();

        const QTextDocument& doc = *box->document();
        QTextBlock heading;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            if (b.text().startsWith(QStringLiteral("Contrast\t"))) heading = b;
        ASSERT_TRUE(heading.isValid());
        // Where a cell begins on the page: the left of its first character as laid out.
        const auto cellStarts = [](const QTextBlock& b) {
            std::vector<qreal> x;
            const QString line = b.text().section(QChar::LineSeparator, 0, 0);
            // Positions count from the start of the paragraph, and the 1 added stands for the tab:
            // in "Contrast\tDifference" the cells begin at 0 and 9. An empty cell still gets its
            // entry, which keeps the indexes in step with the columns.
            int at = 0;
            for (const QString& cell : line.split(u'\t')) {
                const QTextLine l = b.layout()->lineForTextPosition(at);
                x.push_back(l.cursorToX(at));
                at += int(cell.size()) + 1;
            }
            return x;
        };
        const std::vector<qreal> columns = cellStarts(heading);
        ASSERT_EQ(columns.size(), 5u);
        int rows = 0;
        // The table is taken to be the paragraphs directly after the heading that contain a tab;
        // the first one without a tab ends it.
        for (QTextBlock b = heading.next(); b.isValid() && b.text().contains(u'\t');
             b = b.next(), ++rows) {
            SCOPED_TRACE(b.text().toStdString());
            const QStringList first = b.text().section(QChar::LineSeparator, 0, 0).split(u'\t');
            ASSERT_EQ(first.size(), 5);
            EXPECT_EQ(first[4], p[rows]);
            // The label is what breaks: its further lines hold nothing but the label.
            const QStringList lines = b.text().split(QChar::LineSeparator);
            // A tab on a further line would mean that another cell had been pushed down along with
            // the label.
            for (qsizetype i = 1; i < lines.size(); ++i)
                EXPECT_FALSE(lines[i].contains(u'\t')) << lines[i].toStdString();
            const std::vector<qreal> cells = cellStarts(b);
            for (size_t c = 0; c < columns.size(); ++c)
                EXPECT_NEAR(cells[c], columns[c], 0.5) << "column " << c;
            // The last cell could begin at the right stop and still run past the page edge, which
            // the comparison of starts does not show.
            EXPECT_LE(b.layout()->lineAt(0).naturalTextWidth(), page + 0.5);
        }
        // Without this count, a table with no rows would skip the loop and pass.
        EXPECT_EQ(rows, 3);
        f->close();
        QCoreApplication::processEvents();
    }
}

}  // namespace
}  // namespace korvane::report::testing
