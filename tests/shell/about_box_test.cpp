// about_box_test.cpp: the system-information lines and the texts they are read from, and the
// box as Help > About shows it.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/about_box.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QWidget>

#include "platform/dialogs/dialog_context.h"
#include "tests/qt_test_app.h"
#include "tests/support/layout_faults.h"
#include "tests/support/started_program.h"
#include "updater/updater_window.h"

namespace sh = korvane::shell;

namespace {

TEST(AboutBoxTest, DistributionComesFromOsRelease) {
    EXPECT_EQ(sh::DistributionName(
                  "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(sh::DistributionName("NAME='Alpine Linux'\nVERSION=3.19\n"), "Alpine Linux 3.19");
    EXPECT_EQ(sh::DistributionName(""), "");
}

TEST(AboutBoxTest, ProcessorSpeedAndModelComeFromCpuinfo) {
    const QString cpuinfo =
        "processor\t: 0\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\ncpu MHz\t\t: 2199.998\n\n"
        "processor\t: 1\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\ncpu MHz\t\t: 2394.000\n";
    EXPECT_DOUBLE_EQ(sh::ProcessorSpeedMHz(cpuinfo), 2394.0);
    EXPECT_EQ(sh::ProcessorModel(cpuinfo), "Intel(R) Xeon(R) CPU @ 2.20GHz");
    EXPECT_EQ(sh::ProcessorSpeedMHz("processor : 0\nBogoMIPS : 50.00\n"), 0.0);
}

TEST(AboutBoxTest, ThreeLinesWithTheSpeedInGigahertz) {
    // The worked figure: 2394 MHz shows as 2.4 GHz, the ANSI character set as Western.
    EXPECT_EQ(sh::SystemInformationText(2394, "", "Debian GNU/Linux 12 (bookworm), Linux 6.1.0",
                                        "Western"),
              "Approximate speed of processor is 2.4 GHz\r\nOperating system is Debian GNU/Linux "
              "12 (bookworm), "
              "Linux 6.1.0\r\nCharacter set is Western\r\n");
    EXPECT_EQ(sh::SpeedText(0), "0");
    EXPECT_EQ(sh::SpeedText(3000), "3");
    EXPECT_EQ(sh::SpeedText(1950), "2");
    EXPECT_TRUE(sh::SystemInformationText(2000, "ARMv8", "x", "y")
                    .startsWith("Approximate speed of processor is 2 GHz (ARMv8)\r\n"));
}

// Faults of the box's rich-text labels (the link), which LayoutFaults leaves to plain labels:
// a text wider or taller than its label when laid out at the label's width.
QStringList RichLabelFaults(const QWidget& box) {
    QStringList faults;
    for (const QLabel* l : box.findChildren<QLabel*>()) {
        if (!Qt::mightBeRichText(l->text())) continue;
        QTextDocument shown;
        shown.setDefaultFont(l->font());
        shown.setDocumentMargin(0);
        shown.setHtml(l->text());
        shown.setTextWidth(l->contentsRect().width());
        if (shown.idealWidth() > l->contentsRect().width() + 0.5 ||
            shown.size().height() > l->contentsRect().height() + 0.5)
            faults << QStringLiteral("label \"%1\" needs %2 x %3, it is %4 x %5")
                          .arg(shown.toPlainText())
                          .arg(shown.idealWidth())
                          .arg(shown.size().height())
                          .arg(l->contentsRect().width())
                          .arg(l->contentsRect().height());
    }
    return faults;
}

// The box as Help > About shows it from the started program: the version of this build, every
// line whole within the box, the link naming the host the updater asks.
class AboutBoxShown : public korvane::testing::StartedProgramTest {};

TEST_F(AboutBoxShown, ItShowsTheVersionAndEveryLineWhole) {
    QString version, system, link;
    QStringList faults;
    korvane::testing::WhenModalShown([&](QWidget* w) {
        if (auto* box = qobject_cast<sh::AboutBox*>(w)) {
            version = box->VersionLine();
            system = box->SystemLines();
            faults = korvane::testing::LayoutFaults(*box) + RichLabelFaults(*box);
            if (const auto* l = box->findChild<QLabel*>(QStringLiteral("Label5")))
                link = QTextDocumentFragment::fromHtml(l->text()).toPlainText();
        }
        w->close();
    });
    main->MenuAction(QStringLiteral("About Korvane..."))->trigger();
    korvane::testing::FlushEvents();
    // The project's version, with the system's decimal symbol between its numbers.
    QString number = QStringLiteral(KORVANE_TEST_PROGRAM_VERSION);
    number.replace(u'.', QLocale::system().decimalPoint());
    EXPECT_TRUE(version.startsWith(QStringLiteral("Version ") + number + QStringLiteral(" (")))
        << version.toStdString();
    EXPECT_TRUE(version.endsWith(u')')) << version.toStdString();
    const QStringList lines = system.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4) << system.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Approximate speed of processor is ")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Operating system is ")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Linux")));
    EXPECT_EQ(lines[2], QStringLiteral("Character set is Western"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_EQ(link, QStringLiteral("Click here (") + korvane::updater::kDefaultServer +
                        QStringLiteral(") for news and updates"));
}

// A processor with a long name and a long kernel release: the box keeps its size and the
// lines go on to further lines instead of past its right edge.
TEST(AboutBoxTest, LongSystemLinesWrapWithinTheBox) {
    korvane::testing::EnsureApp();
    sh::AboutBox box;
    box.show();
    auto* lines = box.findChild<QLabel*>(QStringLiteral("SystemLines"));
    ASSERT_NE(lines, nullptr);
    lines->setText(sh::SystemInformationText(
                       2394, QStringLiteral("Intel(R) Xeon(R) Platinum 8375C CPU @ 2.90GHz"),
                       QStringLiteral("Debian GNU/Linux 12 (bookworm), Linux "
                                      "6.1.0-18-cloud-amd64-with-a-long-build-name"),
                       QStringLiteral("Western"))
                       .remove(u'\r')
                       .trimmed());
    box.layout()->activate();
    EXPECT_EQ(box.size(), QSize(korvane::platform::dialogs::TwipsToPixels(6465),
                                korvane::platform::dialogs::TwipsToPixels(5880)));
    const QStringList faults = korvane::testing::LayoutFaults(box) + RichLabelFaults(box);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    box.close();
}

}  // namespace
