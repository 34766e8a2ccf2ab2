// page_fetch.h: fetching one web page as text, within a time limit, from HTTPS addresses only
// (plain HTTP to this machine's loopback address is allowed for local servers).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QObject;

namespace korvane::platform::net {

// https with a host, or http to a loopback address (127.0.0.0/8, ::1, "localhost").
bool IsAllowedAddress(const QUrl& url);

// Longest page read; a longer answer is a failure, not a page.
inline constexpr qint64 kMaxPageBytes = 1024 * 1024;

struct PageResult {
    bool ok = false;  // an answer with status 2xx arrived whole and in time
    QString text;     // the body as UTF-8; empty when not ok
    QString error;    // why not, for the log
};

// Fetches url and calls done once from the event loop, never after context is destroyed. The
// time limit counts the whole transfer, so a server that trickles its answer fails too.
// Redirects are followed only to addresses that IsAllowedAddress accepts.
void FetchPage(QNetworkAccessManager& manager, const QUrl& url, int timeoutMs, QObject* context,
               std::function<void(const PageResult&)> done);

}  // namespace korvane::platform::net
