// The About box and its system information.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/about_box.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "reporteditor/font_dialog.h"
#include "services/busy_state.h"
#include "shell/startup.h"

namespace korvane::shell {

namespace {

// Shows the About dialog with the version, the processor and system details, the licence terms and
// a link to the news page. The functions that parse os-release and cpuinfo take the text as an
// argument, while OperatingSystemText and RefreshSysInfo read the files and pass it on. The
// version and system lines are filled in at each showing, not in the constructor. A file that
// cannot be read gives empty text, which leads to the next source where there is one.
QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Reads at most 1 MiB (1 << 20 bytes). The limit is fixed rather than taken from the file
    // size, because files under /proc report a size of 0.
    return QString::fromUtf8(f.read(1 << 20));
}

// The value of "key=value" in os-release, without its quotes.
QString osReleaseValue(const QString& text, const QString& key) {
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        // The "=" belongs to the match, so looking for VERSION does not stop at a VERSION_ID line.
        if (!line.startsWith(key + u'=')) continue;
        QString value = line.mid(key.size() + 1).trimmed();
        // The length test keeps a lone quote character from being taken as both ends of a pair,
        // and guards front() and back() against an empty value.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

// The value of "key : value" lines of cpuinfo.
QStringList cpuinfoValues(const QString& text, const QString& key) {
    QStringList values;
    for (const QString& line : text.split(u'\n')) {
        // The line is split at its first colon, so later colons stay in the value. The key is
        // compared whole after trimming the tabs before the colon: "model" does not match "model
        // name".
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0 || line.left(colon).trimmed() != key) continue;
        values << line.mid(colon + 1).trimmed();
    }
    return values;
}

// Processors that give no "cpu MHz" give their highest frequency in kHz here.
double cpufreqMHz() {
    bool ok = false;
    const double khz =
        readText(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"))
            .trimmed()
            .toDouble(&ok);
    // A reading of 3600000 kHz gives 3600 MHz; 0 stands for a missing or unreadable figure.
    return ok ? khz / 1000.0 : 0.0;
}

}  // namespace

QString DistributionName(const QString& osRelease) {
    const QString pretty = osReleaseValue(osRelease, QStringLiteral("PRETTY_NAME"));
    if (!pretty.isEmpty()) return pretty;
    // Trimming removes the joining space when one part is missing. With both missing the result is
    // empty, which OperatingSystemText takes as the sign to ask Qt instead.
    return (osReleaseValue(osRelease, QStringLiteral("NAME")) + u' ' +
            osReleaseValue(osRelease, QStringLiteral("VERSION")))
        .trimmed();
}

double ProcessorSpeedMHz(const QString& cpuinfo) {
    double best = 0;
    // cpuinfo has one entry per logical processor, and idle ones may run slower, so the highest
    // counts: 800 and 3600 give 3600. With no usable entry the result stays 0, which sends
    // RefreshSysInfo to cpufreqMHz.
    for (const QString& v : cpuinfoValues(cpuinfo, QStringLiteral("cpu MHz"))) {
        bool ok = false;
        // The kernel writes a decimal point whatever the user's locale, hence the C locale.
        const double mhz = QLocale::c().toDouble(v, &ok);
        if (ok && mhz > best) best = mhz;
    }
    return best;
}

QString ProcessorModel(const QString& cpuinfo) {
    // The label depends on the processor architecture, so the keys are tried in this order and the
    // first with a non-empty first value wins. The comparison is case-sensitive: "Processor" does
    // not pick up the "processor : 0" numbering lines.
    for (const char* key : {"model name", "Hardware", "Processor", "cpu model"}) {
        const QStringList values = cpuinfoValues(cpuinfo, QString::fromLatin1(key));
        if (!values.isEmpty() && !values.first().isEmpty()) return values.first();
    }
    return {};
}

QString SpeedText(double megahertz) {
    // Rounds to a tenth of a GHz: 3593 MHz becomes 35.93, then 36, then "3.6". A whole figure
    // loses its ".0", so 4000 MHz reads "4".
    const double ghz = std::round(megahertz / 100.0) / 10.0;
    QString text = QLocale::c().toString(ghz, 'f', 1);
    if (text.endsWith(QLatin1String(".0"))) text.chop(2);
    return text;
}

QString SystemInformationText(double megahertz, const QString& processor,
                              const QString& operatingSystem, const QString& characterSet) {
    QString speed = QStringLiteral("Approximate speed of processor is ") + SpeedText(megahertz) +
                    QStringLiteral(" GHz");
    if (!processor.isEmpty()) speed += QStringLiteral(" (") + processor + u')';
    return speed + QStringLiteral("\r\n") + QStringLiteral("Operating system is ") +
           operatingSystem + QStringLiteral("\r\n") + QStringLiteral("Character set is ") +
           characterSet + QStringLiteral("\r\n");
}

QString OperatingSystemText() {
    QString distribution = DistributionName(readText(QStringLiteral("/etc/os-release")));
    if (distribution.isEmpty()) distribution = QSysInfo::prettyProductName();
    // The running kernel's own release text comes first; Qt's answer is used only when that file
    // gives nothing.
    QString kernel = readText(QStringLiteral("/proc/sys/kernel/osrelease")).trimmed();
    if (kernel.isEmpty()) kernel = QSysInfo::kernelVersion();
    return distribution + QStringLiteral(", ") + QSysInfo::kernelType() + u' ' + kernel;
}

void OpenMakerWebPage(bool newsPage) {
    QString address = kMakerWebAddress;
    // The path brings its own slash, so kMakerWebAddress has to be without a trailing one.
    if (newsPage) address += QStringLiteral("/update.htm");
    // A browser that cannot be started is not reported.
    QDesktopServices::openUrl(QUrl(address));
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Korvane"));
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // At 96 dpi, with 15 twips to the pixel, this makes 431 by 392 pixels.
    setFixedSize(platform::dialogs::TwipsToPixels(6465), platform::dialogs::TwipsToPixels(5880));
    setStyleSheet(QStringLiteral("AboutBox { background: white; }"));

    auto* product = new QLabel(QStringLiteral("Korvane statistical software"), this);
    product->setAlignment(Qt::AlignRight);
    product->setFont(QFont(QStringLiteral("Arial"), 18));
    m_version = new QLabel(this);
    m_version->setAlignment(Qt::AlignRight);
    m_version->setFont(QFont(QStringLiteral("Arial"), 12));
    auto* link = new QLabel(
        QStringLiteral("<a href=\"news\" style=\"color:#800080; font-weight:bold\">Click here (") +
            kMakerWebAddress + QStringLiteral(") for news and updates</a>"),
        this);
    link->setObjectName(QStringLiteral("Label5"));
    // The box keeps its size: a text longer than its width goes on to a further line.
    link->setWordWrap(true);
    link->setCursor(Qt::PointingHandCursor);
    // The href "news" is only a marker. A QLabel does not open links by itself unless told to, so
    // the click arrives here and OpenMakerWebPage builds the real address.
    connect(link, &QLabel::linkActivated, this, [] { OpenMakerWebPage(true); });
    m_system = new QLabel(this);
    m_system->setObjectName(QStringLiteral("SystemLines"));
    m_system->setWordWrap(true);
    // The processor and system names come from outside the program; as plain text, a "<" in them
    // is drawn rather than read as markup.
    m_system->setTextFormat(Qt::PlainText);
    m_system->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    auto* terms = new QPlainTextEdit(this);
    terms->setReadOnly(true);
    terms->setPlainText(
        QStringLiteral("Korvane is free software: you can redistribute it and/or modify it under "
                       "the terms of the GNU General Public "
                       "License as published by the Free Software Foundation, either version 3 of "
                       "the License, or (at your option) "
                       "any later version.\n\nKorvane is distributed in the hope that it will be "
                       "useful, but WITHOUT ANY WARRANTY; "
                       "without even the implied warranty of MERCHANTABILITY or FITNESS FOR A "
                       "PARTICULAR PURPOSE. Results must be "
                       "checked by a qualified person before they are relied on."));
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* rights = new QLabel(
        QStringLiteral("<u>Licensed under the GNU General Public License, version 3 or later</u>"),
        this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(product);
    layout->addWidget(m_version);
    layout->addWidget(link);
    layout->addWidget(m_system);
    // The terms are the only item with a stretch factor, so they take the height the other rows
    // leave over and scroll within it.
    layout->addWidget(terms, 1);
    layout->addWidget(rights);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

// Empty until the box has first been shown, since showEvent fills the label.
QString AboutBox::VersionLine() const { return m_version->text(); }
// Returns the text with its CR LF line ends and the final one, not the shortened form that the
// label shows.
QString AboutBox::SystemLines() const { return m_systemLines; }

void AboutBox::RefreshSysInfo() {
    // No event processing here: it runs inside showEvent, and a close that arrived while the
    // dialog was still being shown would leave exec() waiting on a hidden dialog.
    const QString cpuinfo = readText(QStringLiteral("/proc/cpuinfo"));
    double mhz = ProcessorSpeedMHz(cpuinfo);
    // A speed of 0 means that cpuinfo gave no usable "cpu MHz", so the highest frequency from
    // cpufreq stands in for the current one.
    if (mhz <= 0) mhz = cpufreqMHz();
    m_systemLines = SystemInformationText(mhz, ProcessorModel(cpuinfo), OperatingSystemText(),
                                          reporteditor::CharacterSetName());
    // A line break is drawn as one; the CR before it would be drawn as a mark of its own.
    QString shown = QString(m_systemLines).remove(u'\r');
    // The text ends with a line break, which would add an empty last line to the label.
    if (shown.endsWith(u'\n')) shown.chop(1);
    m_system->setText(shown);
}

void AboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Built at start-up; a box shown before it (in a test) builds it the same way.
    if (VersionTextValue().isEmpty()) VersionTextValue() = ThisVersionText();
    // VersionTextValue hands out a reference, so a text built just above is kept and later
    // showings reuse it.
    m_version->setText(QStringLiteral("Version ") + VersionTextValue());
    RefreshSysInfo();
    // Comes last, so a busy cursor set before the box opened stays until the system files have
    // been read.
    services::ClearBusyCursor();
}

void ShowAboutBox() {
    AboutBox box(platform::dialogs::MainWindow());
    platform::help::GiveDialogHelp(&box, nullptr, 50300);
    // The constructor has already fixed the size, so the box can be centred before exec shows it.
    // exec returns once the box is closed, and the box, a local object, is then destroyed with its
    // child widgets.
    platform::dialogs::CenterFormOnParent(&box, platform::dialogs::MainWindow());
    box.exec();
}

}  // namespace korvane::shell
