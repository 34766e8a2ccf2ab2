// page_fetch.cpp: FetchPage over QNetworkAccessManager.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/net/page_fetch.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace korvane::platform::net {

// Downloads one web page asynchronously and hands its text or an error to a callback. The address
// test guards the first request and each redirect the reply announces. The signal handlers and the
// deadline timer belong to the reply; a timeout, a refused redirect or too many bytes aborts it,
// so those cases also end in the finished handler, which picks the outcome and schedules the
// reply's deletion.
bool IsAllowedAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

void FetchPage(QNetworkAccessManager& manager, const QUrl& url, int timeoutMs, QObject* context,
               std::function<void(const PageResult&)> done) {
    // The reply's handlers are tied to the reply, not to context, so this guarded pointer is what
    // keeps done from running once context is gone.
    QPointer<QObject> receiver(context);
    auto finish = [receiver, done = std::move(done)](const PageResult& result) {
        if (receiver && done) done(result);
    };
    if (!IsAllowedAddress(url)) {
        QTimer::singleShot(0, context, [finish, url] {
            finish({false, QString(), QStringLiteral("not an HTTPS address: ") + url.toString()});
        });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = manager.get(request);
    auto timedOut = std::make_shared<bool>(false);
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        // abort() can emit finished before it returns, so the flag must be set first; otherwise a
        // timeout would be reported as a cancelled operation.
        reply->abort();
    });
    deadline->start(timeoutMs);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& to) {
        if (IsAllowedAddress(to))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received) {
        if (received > kMaxPageBytes) reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, timedOut, finish] {
        reply->deleteLater();
        PageResult result;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*timedOut) {
            result.error = QStringLiteral("no answer in time");
        } else if (reply->error() != QNetworkReply::NoError) {
            result.error = reply->errorString();
        } else if (status < 200 || status > 299) {
            result.error = QStringLiteral("HTTP status %1").arg(status);
        } else {
            const QByteArray body = reply->readAll();
            // This checks the complete body, whatever progress was reported: exactly 1048576 bytes
            // pass, one more fails.
            if (body.size() > kMaxPageBytes) {
                result.error = QStringLiteral("page too long");
            } else {
                result.ok = true;
                result.text = QString::fromUtf8(body);
            }
        }
        finish(result);
    });
}

}  // namespace korvane::platform::net
