// about_box_test.cpp: the system-information lines and the texts they are read from.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/about_box.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "tests/qt_test_app.h"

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

TEST(AboutBoxTest, BoxShowsTheVersionAndThisMachinesLines) {
    korvane::testing::EnsureApp();
    sh::AboutBox box;
    box.show();
    EXPECT_EQ(box.windowTitle(), "About Korvane");
    EXPECT_TRUE(box.VersionLine().startsWith("Version "));
    const QStringList lines = box.SystemLines().split("\r\n");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("Approximate speed of processor is "));
    EXPECT_TRUE(lines[1].startsWith("Operating system is "));
    EXPECT_TRUE(lines[1].contains("Linux"));
    EXPECT_EQ(lines[2], "Character set is Western");
    box.close();
}

}  // namespace
