// version_check_test.cpp: reading the published version from a page, comparing versions part
// by part, the command line's installed version and the server's page addresses.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/version_check.h"

#include <gtest/gtest.h>

namespace korvane::updater {
namespace {

// Feeds literal page texts, version strings and addresses to the functions of the version check,
// so the tests need no network. A page goes through ReadPublishedVersion, which yields a reading
// and a version; CompareVersions orders two versions or gives no result; OutcomeOfCheck takes a
// page and an installed version and yields the status text and whether installing is allowed. The
// tests share no state and can run in any order.
TEST(PublishedVersion, TokenIsDigitsAndDotsOneCharacterAfterThePhrase) {
    const struct {
        const char* page;
        PageReading reading;
        const char* version;
    } cases[] = {
        {"Current version 2.8.1 released", PageReading::Found, "2.8.1"},
        {"<p>Current version 2.9.0</p><br>", PageReading::Found, "2.9.0"},
        {"current VERSION 3.0 ok", PageReading::Found, "3.0"},
        {"Current version 2.8.1", PageReading::Found, "2.8.1"},  // nothing after it
        {"Current version 2.8.1. Download now", PageReading::Found, "2.8.1"},
        {"Current version:2.10", PageReading::Found, "2.10"},
        {"Current version 4.1 then Current version 9.9", PageReading::Found, "4.1"},
        {"Current version x2.8", PageReading::NoVersionNumber, ""},
        {"Current version  2.8", PageReading::NoVersionNumber, ""},  // one character, no more
        {"Current version", PageReading::NoVersionNumber, ""},
        {"<html>Welcome to our site</html>", PageReading::NoCurrentVersion, ""},
        {"", PageReading::NoCurrentVersion, ""},
    };
    for (const auto& c : cases) {
        // The full stop of a sentence must not stay in the version: "2.8.1. Download now" has to
        // give "2.8.1", because CompareVersions rejects a version that ends in a dot.
        const PublishedVersion v = ReadPublishedVersion(QString::fromUtf8(c.page));
        EXPECT_EQ(v.reading, c.reading) << c.page;
        EXPECT_EQ(v.version, QString::fromUtf8(c.version)) << c.page;
    }
}

TEST(PublishedVersion, VersionsCompareAsNumbersPartByPart) {
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"2.8.1", "2.8.0", 1},
        {"2.8.0", "2.8.1", -1},
        {"2.8", "2.8.0", 0},
        {"2.8.0.0", "2.8", 0},
        {"2.10", "2.9.5", 1},
        {"02.08", "2.8", 0},
        {"3", "2.99.99", 1},
        {"123456789012345678901", "123456789012345678900", 1},  // beyond any integer type
    };
    for (const auto& c : cases) {
        // A version that cannot be compared gives an empty result, which equals no number, so an
        // input rejected by mistake fails here too.
        EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
    // An empty part, a letter or a leading space gives no order at all, rather than counting as 0
    // or being skipped.
    for (const char* bad : {"", "2.8.", ".2", "2..8", "2.8a", "v2.8", " 2.8"})
        EXPECT_FALSE(CompareVersions(bad, "2.8").has_value()) << bad;
}

TEST(PublishedVersion, OutcomeShowsTheStatusAndOffersOnlyANewerVersion) {
    const struct {
        // A null string counts as no contact, just as an absent page does, while text without the
        // phrase means that the site did answer.
        std::optional<QString> page;
        const char* installed;
        const char* status;
        bool install;
    } cases[] = {
        {QStringLiteral("Current version 2.8.1 released"), "2.8.0", "latest version: 2.8.1", true},
        {QStringLiteral("Current version 2.8.1 released"), "2.8.1", "latest version: 2.8.1", false},
        {QStringLiteral("Current version 2.7.9 released"), "2.8.0", "latest version: 2.7.9", false},
        {QStringLiteral("Current version 2.8 released"), "2.8.0", "latest version: 2.8", false},
        {QStringLiteral("Current version 2.9 released"), "not a version", "latest version: 2.9",
         false},
        {QStringLiteral("no version here"), "2.8.0", "unable to retrieve current version", false},
        {QString(), "2.8.0", "unable to contact update site", false},
        {std::nullopt, "2.8.0", "unable to contact update site", false},
    };
    for (const auto& c : cases) {
        // An installed version that cannot be compared still lets the status show the published
        // one, but allows no install.
        const CheckOutcome o = OutcomeOfCheck(c.page, c.installed);
        EXPECT_EQ(o.status, QString::fromUtf8(c.status)) << c.page.value_or("<none>").toStdString();
        EXPECT_EQ(o.installAllowed, c.install) << c.page.value_or("<none>").toStdString();
    }
}

TEST(InstalledVersion, FirstElementOfTheCommandLineAndThePageAddresses) {
    EXPECT_EQ(InstalledVersionParts("2.8.0,extra").value(0), "2.8.0");
    EXPECT_EQ(InstalledVersionParts("2.8.0").value(0), "2.8.0");
    EXPECT_EQ(VersionPageUrl("https://example.org").toString(), "https://example.org/update.htm");
    // Blanks around the address are dropped, its path is kept, and one slash is put before the
    // page name.
    EXPECT_EQ(VersionPageUrl(" https://example.org/korvane ").toString(),
              "https://example.org/korvane/update.htm");
    EXPECT_EQ(DownloadPageUrl("https://example.org/").toString(), "https://example.org/download/");
}

}  // namespace
}  // namespace korvane::updater
