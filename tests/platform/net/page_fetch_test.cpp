// page_fetch_test.cpp: which addresses may be fetched, and redirects that would leave them.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/net/page_fetch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTest>
#include <optional>

#include "tests/support/local_http_server.h"

namespace korvane::platform::net {
namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "platform_net_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

TEST(PageAddress, HttpsOrPlainHttpToThisMachineOnly) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://www.example.org/update.htm", true},
        {"HTTPS://example.org", true},
        {"http://127.0.0.1:8080/update.htm", true},
        {"http://127.5.6.7/", true},
        {"http://[::1]:99/", true},
        {"http://localhost/", true},
        {"http://www.example.org/update.htm", false},
        {"http://127.0.0.1.example.org/", false},
        {"http://10.0.0.1/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"update.htm", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAllowedAddress(QUrl(QString::fromUtf8(c.url))), c.allowed) << c.url;
}

std::optional<PageResult> Fetch(const QUrl& url) {
    QNetworkAccessManager manager;
    QObject context;
    std::optional<PageResult> got;
    FetchPage(manager, url, 5000, &context, [&](const PageResult& r) { got = r; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 20000));
    return got;
}

TEST(PageFetch, RedirectsStayOnAllowedAddresses) {
    App();
    testing::LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    server.Serve("/page", {"Current version 1.2", 200, 0, {}});
    server.Serve("/here", {"", 302, 0, "/page"});
    server.Serve("/away", {"", 302, 0, "http://www.example.org/page"});

    const std::optional<PageResult> here = Fetch(QUrl(server.Address() + "/here"));
    ASSERT_TRUE(here.has_value());
    EXPECT_TRUE(here->ok) << here->error.toStdString();
    EXPECT_EQ(here->text, "Current version 1.2");

    const std::optional<PageResult> away = Fetch(QUrl(server.Address() + "/away"));
    ASSERT_TRUE(away.has_value());
    EXPECT_FALSE(away->ok);
    EXPECT_TRUE(away->text.isEmpty());
    EXPECT_EQ(server.Requests(), QStringList({"/here", "/page", "/away"}));
}

}  // namespace
}  // namespace korvane::platform::net
