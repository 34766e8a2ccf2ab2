// settings.cpp: loading, saving and first-run defaults of the settings.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/settings.h"

#include <QDir>
#include <QPointer>
#include <QWidget>
#include <cmath>

#include "graphics/graph_settings.h"
#include "graphics/graph_state.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/runtime/app_folders.h"
#include "platform/runtime/desktop_programs.h"
#include "platform/runtime/number_format.h"
#include "platform/runtime/vb_conversions.h"
#include "services/settings_file.h"
#include "services/window_placement.h"

namespace korvane::services {

namespace rt = platform::runtime;
namespace dlg = platform::dialogs;

namespace {

// Moves the program settings between one in-memory object and the settings file. LoadSettings
// reads the keys with their defaults and at once applies the window placement, the data folder and
// the graph canvas; SaveSettings takes the window's present placement and the last used dialog
// folder and writes its keys in one batch. WriteDefaultSettings fills the file on a first run, and
// its values reach memory only through a later LoadSettings. The main window and the tools loader
// have to be registered before LoadSettings, which skips their steps otherwise.
struct SettingsState {
    ProgramSettings settings;
    // Null once the window is destroyed; a save after that writes the placement held in memory.
    QPointer<QWidget> mainWindow;
    std::function<void()> toolsLoader;
};

SettingsState& State() {
    static SettingsState s;
    return s;
}

// Section names shared by loading, saving and the first-run defaults; renaming one cuts off the
// values already stored under it.
const QString kMainWindow = QStringLiteral("MainWindow");
const QString kPaths = QStringLiteral("Paths");
const QString kAnalyses = QStringLiteral("Analyses");
const QString kReport = QStringLiteral("Report");
const QString kFileHistory = QStringLiteral("FileHistory");
const QString kTools = QStringLiteral("Tools");

// Each read leaves its setting unchanged when the text does not convert.
void Read(const QString& s, const QString& k, int32_t def, int32_t& target) {
    if (auto v = IniToLong(ReadIniKey(s, k, def))) target = *v;
}
// The target picks the overload: a non-const reference binds only to its own type, so an integer
// setting cannot be read as a bool by mistake.
void Read(const QString& s, const QString& k, bool def, bool& target) {
    if (auto v = IniToBool(ReadIniKey(s, k, def))) target = *v;
}
void Read(const QString& s, const QString& k, double def, double& target) {
    if (auto v = IniToDouble(ReadIniKey(s, k, def))) target = *v;
}
void ReadPage(const QString& k, float def, float& target) {
    // Assigned whatever the parser returns, so unlike the Read overloads this one does not keep
    // the earlier value.
    target = static_cast<float>(ParseDecimalSetting(ReadIniKey(kReport, k, def)));
}

// A value that CLng cannot convert becomes 0.
int32_t RoundTwips(double v) { return rt::CLng(v).value_or(0); }

QString ProgramFolderPath() { return rt::ProgramFolder(); }

// Twips of the main window's outer frame.
MainWindowPlacement ReadWindow(QWidget* w) {
    MainWindowPlacement p;
    const Qt::WindowStates st = w->windowState();
    // Minimised is tested first because Qt can report it together with maximised; such a window
    // counts as 1.
    p.State = (st & Qt::WindowMinimized) ? 1 : (st & Qt::WindowMaximized) ? 2 : 0;
    const QRect f = dlg::FrameTwips(w);
    p.Left = f.left();
    p.Top = f.top();
    p.Width = f.width();
    p.Height = f.height();
    return p;
}

void PlaceWindow(QWidget* w, int32_t left, int32_t top, int32_t width, int32_t height) {
    w->move(dlg::TwipsToPixels(left), dlg::TwipsToPixels(top));
    // The stored size includes the frame but resize sets the inside only, so the frame's share is
    // taken off. A stored width of 800 pixels with a frame adding 16 is resized to 784.
    const QSize frameExtra = w->frameGeometry().size() - w->geometry().size();
    w->resize(std::max(1, dlg::TwipsToPixels(width) - frameExtra.width()),
              std::max(1, dlg::TwipsToPixels(height) - frameExtra.height()));
}

// A folder the save must never store as the data folder: the private or system temporary one.
bool IsTemporaryFolder(const QString& folder) {
    // Cleaning all three paths drops trailing slashes and ".." parts, so they can be compared as
    // text.
    const QString clean = QDir::cleanPath(folder);
    const QString privateTemp = QDir::cleanPath(rt::PrivateTempDir());
    const QString systemTemp = QDir::cleanPath(QDir::tempPath());
    auto within = [&](const QString& base) {
        // The added slash keeps "/tmp2" from counting as inside "/tmp". Without the empty test, an
        // empty base would match every path that begins with a slash.
        return !base.isEmpty() && (clean == base || clean.startsWith(base + u'/'));
    };
    return within(privateTemp) || within(systemTemp);
}

}  // namespace

ProgramSettings& Settings() { return State().settings; }
// Only the values go back to their defaults; the registered window and tools loader stay.
void ResetSettings() { State().settings = ProgramSettings{}; }
void SetSettingsMainWindow(QWidget* window) { State().mainWindow = window; }
void SetToolsLoader(std::function<void()> loader) { State().toolsLoader = std::move(loader); }

void LoadSettings() {
    ProgramSettings& s = State().settings;
    // 1. The regional decimal separator: the second character of the general text of 5.5.
    s.DecimalSeparator = rt::FormatGeneral(5.5).mid(1, 1);

    // 2-5. Fonts, graph and chart flags, series styles.
    graphics::LoadGraphSettings(SettingsFile());

    // 6. The main window.
    const QSize screen = dlg::ScreenSizeTwips();
    // The values are read into the settings even when there is no window to place, so a later save
    // still has them.
    MainWindowPlacement& mw = s.MainWindow;
    Read(kMainWindow, QStringLiteral("State"), int32_t{2}, mw.State);
    Read(kMainWindow, QStringLiteral("Left"), int32_t{0}, mw.Left);
    Read(kMainWindow, QStringLiteral("Top"), int32_t{0}, mw.Top);
    // By default the window takes the screen size divided by 1.3: a screen 13000 twips wide gives
    // 10000.
    Read(kMainWindow, QStringLiteral("Width"), RoundTwips(screen.width() / 1.3), mw.Width);
    Read(kMainWindow, QStringLiteral("Height"), RoundTwips(screen.height() / 1.3), mw.Height);
    if (QWidget* w = State().mainWindow.data()) {
        if (mw.State == 0) {
            w->setWindowState(Qt::WindowNoState);
            PlaceWindow(w, mw.Left, mw.Top, mw.Width, mw.Height);
        } else if (mw.State == 2) {
            // Fill the screen first, so leaving the maximised state shows it filling the screen.
            w->setWindowState(Qt::WindowNoState);
            PlaceWindow(w, 0, 0, screen.width(), screen.height());
            w->setWindowState(Qt::WindowMaximized);
        } else {
            // 1 (minimised) and values the window refuses: the normal state, place as built.
            w->setWindowState(Qt::WindowNoState);
        }
    }

    // 7. The data folder: the user's documents folder unless the settings name another that
    // exists. Never the program folder, which an installed copy cannot write to.
    QString data = ReadIniKey(kPaths, QStringLiteral("Data"), rt::UserDocumentsFolder());
    while (data.size() > 2 && data.endsWith(QStringLiteral("//"))) data.chop(1);
    // By now a run of trailing slashes is down to one: "/data///" has become "/data/".
    if (!rt::FolderExists(data)) data = rt::UserDocumentsFolder();
    // The file is not touched here; SaveSettings replaces the stored folder only after a file
    // dialog has used one.
    dlg::SetDataFolder(data);

    // 8. Analyses.
    Read(kAnalyses, QStringLiteral("DefaultConfidence"), int32_t{95}, s.DefaultConfidence);
    Read(kAnalyses, QStringLiteral("UseGroupID"), false, s.UseGroupID);
    Read(kAnalyses, QStringLiteral("DecimalPlaces"), int32_t{6}, s.DecimalPlaces);
    Read(kAnalyses, QStringLiteral("DecimalPlacesP"), int32_t{4}, s.DecimalPlacesP);
    // A value out of range goes back to the default, not to the nearest limit: 13 becomes 6, not
    // 12.
    if (s.DecimalPlaces < 2 || s.DecimalPlaces > 12) s.DecimalPlaces = 6;
    if (s.DecimalPlacesP < 3 || s.DecimalPlacesP > 7) s.DecimalPlacesP = 3;
    Read(kAnalyses, QStringLiteral("MetaCC"), 0.5, s.Meta.ContinuityCorrection);
    Read(kAnalyses, QStringLiteral("MetaDelay"), false, s.Meta.DelayedCorrection);
    Read(kAnalyses, QStringLiteral("MetaExact"), true, s.Meta.ExactMethods);
    Read(kAnalyses, QStringLiteral("MetaPlot"), int32_t{1}, s.Meta.BiasPlotAxis);
    Read(kAnalyses, QStringLiteral("MetaPlotCI"), true, s.Meta.BiasPlotCI);

    // 9. Report page values. Without a Units key the values count as stored in the current
    // unit, so inch users do not get their margins divided by 2.54.
    const QString current = QString::number(static_cast<int>(MeasureUnitTwips())).trimmed();
    const QString units = ReadIniKey(kReport, QStringLiteral("Units"), current);
    const bool differ = QString::compare(units.trimmed(), current, Qt::CaseInsensitive) != 0;
    // One centimetre is about 567 twips (1440 / 2.54); any other unit value is treated as inches.
    const bool centimetres = MeasureUnitTwips() == 567.0;
    ReportPageSettings& p = s.Page;
    // The default margin is the same length in both units: 1 cm is about 0.39 inch.
    const float margin = centimetres ? 1.0f : 0.39f;
    const float indent = centimetres ? 0.25f : 0.08f;
    ReadPage(QStringLiteral("PrintMarginLeft"), margin, p.PrintMarginLeft);
    ReadPage(QStringLiteral("PrintMarginRight"), margin, p.PrintMarginRight);
    ReadPage(QStringLiteral("PrintMarginTop"), margin, p.PrintMarginTop);
    ReadPage(QStringLiteral("PrintMarginBottom"), margin, p.PrintMarginBottom);
    ReadPage(QStringLiteral("PageIndentLeft"), indent, p.PageIndentLeft);
    ReadPage(QStringLiteral("PageIndentHanging"), indent, p.PageIndentHanging);
    ReadPage(QStringLiteral("PageIndentRight"), 0.0f, p.PageIndentRight);
    // With only two units, a difference also tells the direction: 0.5 stored in inches becomes
    // 1.27 cm, and 2.54 stored in centimetres becomes 1 inch.
    if (differ) {
        for (float* v :
             {&p.PrintMarginLeft, &p.PrintMarginRight, &p.PrintMarginTop, &p.PrintMarginBottom,
              &p.PageIndentLeft, &p.PageIndentHanging, &p.PageIndentRight}) {
            *v = centimetres ? *v * 2.54f : *v / 2.54f;
        }
    }

    // 10. Recent files, then the separator item.
    s.RecentFiles.clear();
    // Both lists are emptied first, so loading again does not add the files twice.
    s.OpeningRecentList.clear();
    for (int i = 1; i <= 5; ++i) {
        const QString caption = ReadIniKey(kFileHistory, "Caption" + QString::number(i), QString());
        const QString path = ReadIniKey(kFileHistory, "Path" + QString::number(i), QString());
        // The first entry without a caption or path ends the list, so numbers after a gap are not
        // read.
        if (caption.trimmed().isEmpty() || path.trimmed().isEmpty()) break;
        s.RecentFiles.push_back({caption, path});
        // Drops the access-key prefix of three characters: "&1 test.kvw" is listed as "test.kvw".
        s.OpeningRecentList << (caption.startsWith(u'&') ? caption.mid(3) : caption);
    }
    // Added even when there are no files; SaveSettings uses it as the end mark.
    s.RecentFiles.push_back({QStringLiteral("-"), QString()});

    // 11. Tools.
    if (State().toolsLoader) State().toolsLoader();

    // 12. The graph canvas.
    graphics::GraphState& g = graphics::Graph();
    // Set to the same constants at every load, so a canvas size changed in the session does not
    // outlast a reload.
    g.CanvasHeight = 800;
    g.CanvasWidth = 1132;
    g.AspectFactor = 1.0;
}

void SaveSettings() {
    ProgramSettings& s = State().settings;
    // The graph settings are saved by their own call and are not part of the batch below.
    graphics::SaveGraphSettings(SettingsFile());
    // Some thirty keys: one rewrite of the file, not one each.
    IniKeyBatch keys;

    if (QWidget* w = State().mainWindow.data()) {
        const MainWindowPlacement now = ReadWindow(w);
        s.MainWindow.State = now.State;
        // The geometry is taken over only from a normal window. The frame of a maximised or
        // minimised one would replace the size the user gave it.
        if (now.State == 0) s.MainWindow = now;
    }
    keys.Add(kMainWindow, QStringLiteral("State"), s.MainWindow.State);
    // For a maximised or minimised window only the state is written, so the placement last stored
    // for a normal window stays in the file.
    if (s.MainWindow.State == 0) {
        keys.Add(kMainWindow, QStringLiteral("Top"), s.MainWindow.Top);
        keys.Add(kMainWindow, QStringLiteral("Left"), s.MainWindow.Left);
        keys.Add(kMainWindow, QStringLiteral("Width"), s.MainWindow.Width);
        keys.Add(kMainWindow, QStringLiteral("Height"), s.MainWindow.Height);
    }

    // The folder the file dialogs used last; with none used, the stored data folder stays,
    // and a temporary folder is never stored.
    const QString used = dlg::FileDialogRequest().Folder;
    if (!used.isEmpty() && !IsTemporaryFolder(used)) keys.Add(kPaths, QStringLiteral("Data"), used);

    keys.Add(kAnalyses, QStringLiteral("DefaultConfidence"), s.DefaultConfidence);
    keys.Add(kAnalyses, QStringLiteral("UseGroupID"), s.UseGroupID);
    keys.Add(kAnalyses, QStringLiteral("DecimalPlaces"), s.DecimalPlaces);
    keys.Add(kAnalyses, QStringLiteral("DecimalPlacesP"), s.DecimalPlacesP);
    keys.Add(kAnalyses, QStringLiteral("MetaCC"), s.Meta.ContinuityCorrection);
    keys.Add(kAnalyses, QStringLiteral("MetaDelay"), s.Meta.DelayedCorrection);
    keys.Add(kAnalyses, QStringLiteral("MetaExact"), s.Meta.ExactMethods);
    keys.Add(kAnalyses, QStringLiteral("MetaPlot"), s.Meta.BiasPlotAxis);
    keys.Add(kAnalyses, QStringLiteral("MetaPlotCI"), s.Meta.BiasPlotCI);

    // The unit is stored along with the values it applies to. LoadSettings compares it with the
    // unit then in force and converts when they differ, so the two must be written together.
    keys.Add(kReport, QStringLiteral("Units"),
             QString::number(static_cast<int>(MeasureUnitTwips())).trimmed());
    const ReportPageSettings& p = s.Page;
    keys.Add(kReport, QStringLiteral("PrintMarginLeft"), IniText(p.PrintMarginLeft).trimmed());
    keys.Add(kReport, QStringLiteral("PrintMarginRight"), IniText(p.PrintMarginRight).trimmed());
    keys.Add(kReport, QStringLiteral("PrintMarginTop"), IniText(p.PrintMarginTop).trimmed());
    keys.Add(kReport, QStringLiteral("PrintMarginBottom"), IniText(p.PrintMarginBottom).trimmed());
    keys.Add(kReport, QStringLiteral("PageIndentLeft"), IniText(p.PageIndentLeft).trimmed());
    keys.Add(kReport, QStringLiteral("PageIndentHanging"), IniText(p.PageIndentHanging).trimmed());
    keys.Add(kReport, QStringLiteral("PageIndentRight"), IniText(p.PageIndentRight).trimmed());

    for (size_t i = 0; i < s.RecentFiles.size(); ++i) {
        const RecentFileItem& item = s.RecentFiles[i];
        // Stops at the separator LoadSettings puts last, so it is never stored as a file.
        if (item.Caption == QStringLiteral("-") || item.Path.isEmpty()) break;
        // Keys count from 1 and the list from 0, so the first item is stored as Caption1 and
        // Path1, where LoadSettings starts reading.
        const QString n = QString::number(i + 1);
        // The caption keeps its "&1 " style prefix, which is dropped only for OpeningRecentList.
        keys.Add(kFileHistory, "Caption" + n, item.Caption);
        keys.Add(kFileHistory, "Path" + n, item.Path);
    }
    // Keys have to be added before this point to be part of the single rewrite.
    keys.Write();
}

bool WriteDefaultSettings() {
    // A file without this key reads as true, so a new file counts as a first run.
    const auto first = IniToBool(ReadIniKey(kMainWindow, QStringLiteral("R1"), true));
    // Text that is no boolean gives false with nothing written. A later run gives true just below,
    // also with nothing written, so true means the defaults exist and not that they were written
    // now.
    if (!first) return false;
    if (!*first) return true;
    // Cleared before the rest, so another call stops at the test above and does not overwrite what
    // the user has changed since.
    WriteIniKey(kMainWindow, QStringLiteral("R1"), false);
    for (const char* section : {"KVCalc", "Analysis", "Formula", "pdf", "Regress", "Varform"})
        WriteWindowDefaults(QString::fromLatin1(section));
    // This value and the three below match the fallbacks in LoadSettings, so a missing key and a
    // first run give the same settings; change them together.
    WriteIniKey(kMainWindow, QStringLiteral("State"), int32_t{2});
    WriteIniKey(kAnalyses, QStringLiteral("UseGroupID"), false);
    WriteIniKey(kAnalyses, QStringLiteral("DecimalPlaces"), int32_t{6});
    WriteIniKey(kAnalyses, QStringLiteral("DecimalPlacesP"), int32_t{4});
    // The folder goes into the file as it is now, so moving the program later does not update the
    // sample file's path or the tool commands below.
    const QString program = ProgramFolderPath();
    // The caption needs the "&1 " prefix, since LoadSettings cuts three characters from a caption
    // that starts with "&".
    WriteIniKey(kFileHistory, QStringLiteral("Caption1"), QStringLiteral("&1 test.kvw"));
    WriteIniKey(kFileHistory, QStringLiteral("Path1"), program + QStringLiteral("/data/test.kvw"));
    // The empty entries make LoadSettings stop after the first file.
    for (int i = 2; i <= 4; ++i) {
        WriteIniKey(kFileHistory, "Caption" + QString::number(i), QString());
        WriteIniKey(kFileHistory, "Path" + QString::number(i), QString());
    }
    WriteIniKey(kPaths, QStringLiteral("Data"), rt::UserDocumentsFolder());
    // Each tool is a caption and a command line under the same number; the "&" marks the menu's
    // access key.
    WriteIniKey(kTools, QStringLiteral("Caption1"), QStringLiteral("&Calculator"));
    WriteIniKey(kTools, QStringLiteral("CommandLine1"),
                program + QStringLiteral("/KorvaneCalculator"));
    WriteIniKey(kTools, QStringLiteral("Caption2"), QStringLiteral("Korvane &Update"));
    WriteIniKey(kTools, QStringLiteral("CommandLine2"),
                program + QStringLiteral("/KorvaneUpdater"));
    WriteIniKey(kTools, QStringLiteral("Caption3"), QStringLiteral("&Notepad"));
    // The desktop's own editor and word processor, so that both entries run on a fresh system.
    WriteIniKey(kTools, QStringLiteral("CommandLine3"), rt::DefaultTextEditorCommand());
    WriteIniKey(kTools, QStringLiteral("Caption4"), QStringLiteral("&Wordpad"));
    WriteIniKey(kTools, QStringLiteral("CommandLine4"), rt::DefaultWordProcessorCommand());
    return true;
}

}  // namespace korvane::services
