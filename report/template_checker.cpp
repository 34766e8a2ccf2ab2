// template_checker.cpp: the template checker for tests.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/template_checker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvane::report {

namespace {

// The markers still in a text: the first few field names and any block marker.
QStringList leftMarkers(const QString& text) {
    QStringList left;
    qsizetype from = 0;
    for (;;) {
        const qsizetype a = text.indexOf(QStringLiteral("/*"), from);
        if (a < 0) break;
        const qsizetype e = text.indexOf(u'/', a + 2);
        if (e < 0) {
            left << QStringLiteral("unclosed field marker");
            break;
        }
        left << QStringLiteral("field \"%1\"").arg(text.mid(a + 2, e - a - 2));
        from = e + 1;
    }
    for (const QString& m : {QStringLiteral("/bs/"), QStringLiteral("/bf/")})
        if (text.contains(m, Qt::CaseInsensitive)) left << QStringLiteral("block marker ") + m;
    return left;
}

}  // namespace

// Registers the object itself as the engine's observer; the destructor clears that registration,
// so a second checker alive at the same time would lose its calls.
TemplateChecker::TemplateChecker() { SetTemplateObserver(this); }

TemplateChecker::~TemplateChecker() { SetTemplateObserver(nullptr); }

// The open section is added to a copy, so asking in mid-analysis neither records it for good nor
// doubles it on the next call.
QStringList TemplateChecker::Problems() const {
    QStringList all = problems_;
    if (open_) all << QStringLiteral("%1: section loaded but never closed").arg(current_);
    return all;
}

void TemplateChecker::Loaded(const QString& fileName, bool ok) {
    // Must come before current_ changes, so the problem names the section left open and not the
    // new one.
    if (open_) problems_ << QStringLiteral("%1: section loaded but never closed").arg(current_);
    current_ = fileName;
    // A missing template opens no section, so a Closing that follows it is reported too.
    open_ = ok;
    loaded_ << fileName;
    if (!ok) {
        problems_ << QStringLiteral("%1: template missing").arg(fileName);
        return;
    }
    // The file is checked on each load, so its own faults appear beside those of the analysis. The
    // folder and name are simply joined, without adding a separator.
    problems_ += TemplateFileProblems(TemplateFolder() + fileName);
}

void TemplateChecker::Filling(const QString& name, const QString& value) {
    (void)value;
    filled_ << name;
    QString pending;
    // The engine's buffer is asked for the next field, so this has to run while the field being
    // filled is still pending.
    if (!FirstPendingField(&pending)) {
        problems_ << QStringLiteral("%1: \"%2\" filled with no field pending").arg(current_, name);
    } else if (QString::compare(pending, name, Qt::CaseInsensitive) != 0) {
        problems_ << QStringLiteral("%1: \"%2\" filled where \"%3\" is next")
                         .arg(current_, name, pending);
    }
}

void TemplateChecker::BlockOperation(const char* operation) { (void)operation; }

void TemplateChecker::Closing() {
    if (!open_) {
        problems_ << QStringLiteral("%1: closed without a loaded section").arg(current_);
        return;
    }
    open_ = false;
    ++closed_;
    // Whatever markers the buffer still holds at this point were never filled or resolved.
    for (const QString& m : leftMarkers(reportBuffers().TemplateBuffer))
        problems_ << QStringLiteral("%1: %2 left at the close").arg(current_, m);
}

QStringList TemplateFileProblems(const QString& path) {
    QFile f(path);
    const QString name = QFileInfo(path).fileName();
    if (!f.open(QIODevice::ReadOnly)) return {name + QStringLiteral(": cannot be read")};
    const QByteArray bytes = f.readAll();
    QStringList problems;
    if (!bytes.endsWith('}'))
        problems << name + QStringLiteral(
                               ": does not end with the closing \"}\" (nothing may follow it)");
    // Latin-1 maps each byte to one character, so decoding cannot fail. Line breaks go first
    // because a marker may be split across two lines.
    const QString text = RemoveTemplateLineBreaks(QString::fromLatin1(bytes));
    for (qsizetype from = 0;;) {
        const qsizetype a = text.indexOf(QStringLiteral("/*"), from);
        if (a < 0) break;
        const qsizetype e = text.indexOf(u'/', a + 2);
        if (e < 0) {
            problems << name + QStringLiteral(": a field marker lacks its closing \"/\"");
            break;
        }
        from = e + 1;
    }
    // Blocks pair like brackets.
    int depth = 0;
    // Remembers a finish that came before its start: "/bf/" then "/bs/" ends at depth 0 but does
    // not pair.
    bool unpaired = false;
    for (qsizetype i = 0; i + 4 <= text.size(); ++i) {
        const QStringView four = QStringView(text).mid(i, 4);
        if (four.compare(QStringLiteral("/bs/"), Qt::CaseInsensitive) == 0) {
            ++depth;
        } else if (four.compare(QStringLiteral("/bf/"), Qt::CaseInsensitive) == 0) {
            if (--depth < 0) unpaired = true;
        }
    }
    if (unpaired || depth != 0) problems << name + QStringLiteral(": block markers do not pair");
    return problems;
}

QStringList TemplateFolderProblems(const QString& folder) {
    QStringList problems;
    const QDir dir(folder);
    // Sorted by name, so the problems come in a steady order; subfolders are not entered.
    const QStringList files = dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    for (const QString& file : files) problems += TemplateFileProblems(dir.filePath(file));
    return problems;
}

}  // namespace korvane::report
