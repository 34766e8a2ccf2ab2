// stored_report_text.h: a report's whole text against the copy stored beside the tests, so that
// a change to a report filler that alters one character of its output fails. Run the tests with
// KORVANE_WRITE_REPORT_TEXTS=1 to store the texts of a deliberate change, and read the diff.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

namespace korvane::analyses::counts::testing {

// Paragraph breaks are stored as line feeds, whatever the box ends its paragraphs with. The
// texts stand in tests/analyses/<folder>/report_texts/.
inline void ExpectStoredReportText(const char* name, QString text, const char* folder = "counts") {
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString path = QStringLiteral(KORVANE_TEST_SOURCE_DIR) +
                         QStringLiteral("/tests/analyses/") + QString::fromLatin1(folder) +
                         QStringLiteral("/report_texts/") + QString::fromLatin1(name) +
                         QStringLiteral(".txt");
    QFile file(path);
    if (qEnvironmentVariableIntValue("KORVANE_WRITE_REPORT_TEXTS") == 1) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(text.toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString stored = QString::fromUtf8(file.readAll());
    EXPECT_EQ(text.toStdString(), stored.toStdString()) << name;
}

}  // namespace korvane::analyses::counts::testing
