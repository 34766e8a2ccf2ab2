// The About box with its system information (processor speed, operating system, character
// set) read on Linux from /proc and /etc/os-release, and opening the maker's web page.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include "platform/runtime/program_version.h"

class QLabel;

namespace korvane::shell {

// The maker's web site, which the updater asks too; the news page is "/update.htm" under it.
inline const QString kMakerWebAddress = platform::runtime::kMakerWebAddress;

// Parsing of the system's texts, kept apart so that they can be tested with fixed texts.
// PRETTY_NAME of os-release, else NAME and VERSION; empty when none is there.
QString DistributionName(const QString& osRelease);
// The highest "cpu MHz" of /proc/cpuinfo, 0 when none is given.
double ProcessorSpeedMHz(const QString& cpuinfo);
// The first "model name" (or "Hardware", "Processor") of /proc/cpuinfo.
QString ProcessorModel(const QString& cpuinfo);

// The number with at most one decimal, as a report shows it: 2.394 gives 2.4, 3.0 gives 3.
QString SpeedText(double megahertz);
// The three lines of the box, each ended by CR LF.
QString SystemInformationText(double megahertz, const QString& processor,
                              const QString& operatingSystem, const QString& characterSet);
// What this machine gives: the distribution with the kernel's name and release.
QString OperatingSystemText();

void OpenMakerWebPage(bool newsPage);

class AboutBox final : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
    // Fills the system-information lines.
    void RefreshSysInfo();
    QString VersionLine() const;
    QString SystemLines() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_version = nullptr;
    QLabel* m_system = nullptr;
    QString m_systemLines;
};

// The About command of any window: the box centred over the main window, modal.
void ShowAboutBox();

}  // namespace korvane::shell
