// Durations under the elapsed-time formats [h], [m] and [s]: the whole count of hours, minutes
// or seconds, however many days the value holds, as LibreOffice shows them, also when they come
// from another program's workbook.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/grid/grid_files.h"
#include "platform/grid/number_format.h"
#include "platform/grid/workbook.h"

using namespace korvane::platform::grid;

TEST(ElapsedTime, FormatsCountWholeHoursMinutesAndSeconds) {
    const struct {
        double value;
        const char* code;
        const char* shown;
    } cases[] = {
        // LibreOffice 7.4 shows each as it stands here.
        {36.25 / 24, "[H]:MM", "36:15"},
        {36.25 / 24, "[h]:mm:ss", "36:15:00"},
        {(50 * 3600 + 5) / 86400.0, "[HH]:MM:SS", "50:00:05"},
        {(2 * 3600 + 5 * 60 + 30) / 86400.0, "[m]:ss", "125:30"},
        {(2 * 3600 + 5 * 60 + 30) / 86400.0, "[ss]", "7530"},
        {0.25 / 24, "[hh]:mm", "00:15"},
        {36.25 / 24, "h:mm", "12:15"},  // a time of day wraps at 24 hours
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(formatNumber(c.value, QString::fromLatin1(c.code)), QString::fromLatin1(c.shown));
    }
}

TEST(ElapsedTime, DurationsOfAnotherProgramsWorkbookKeepTheirFormat) {
    for (const char* file : {"xlsx/libreoffice_durations.xlsx", "xls/libreoffice_durations.xls"}) {
        SCOPED_TRACE(file);
        Workbook book;
        int16_t type = 0;
        const FileResult r = readGridFile(
            book, QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/") + file, type);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_NEAR(book.number(2, 1), 36.25 / 24, 1e-12);  // the value is kept
        EXPECT_EQ(book.formattedText(2, 1), QStringLiteral("36:15"));
        EXPECT_EQ(book.formattedText(2, 2), QStringLiteral("50:00:05"));
        EXPECT_EQ(book.formattedText(2, 3), QStringLiteral("125:30"));
    }
}
