// report_form.cpp: the report window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_form.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_format.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/runtime/safe_file_write.h"
#include "report/report_defaults.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "report/report_text.h"
#include "reporteditor/help_markers.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "services/help_calls.h"
#include "services/settings_file.h"

namespace korvane::report {

namespace {

namespace dlg = platform::dialogs;
using reporteditor::RichTextEditor;

// The editor of the active report, which the editing commands act on.
RichTextEditor* activeEditor(ReportForm* self) {
    // The answer need not belong to self. The window's own Out stands in when no report editor is
    // current, so callers can use the result without a null check once the constructor has made
    // Out.
    RichTextEditor* e = CurrentReportEditor();
    return e ? e : self->Out;
}

// The editor's own dialogs (print, preview, search, paragraph, page), run on the active report.
void invokeEditor(ReportForm* self, void (RichTextEditor::*member)()) {
    // The member pointer lets one helper start different editor dialogs. The editor is looked up
    // at the moment of the click, not when the menu is built, so the command follows a change of
    // active report.
    if (RichTextEditor* e = activeEditor(self)) (e->*member)();
}

// The metafile picture that is the whole visible selection of the editor's box, if it is one:
// a picture selected from the keyboard takes its hidden help marker along.
bool selectedMetafile(const RichTextEditor* editor, platform::richtext::RtfPicture* picture) {
    // The caret and its selection live in the rich text box inside the editor, so an editor
    // without a box counts as having nothing selected.
    auto* box = editor->RTFObj();
    if (!box) return false;
    const QTextCursor c = box->textCursor();
    const int from = c.selectionStart(), to = c.selectionEnd();
    if (from == to) return false;
    QTextDocument* document = box->document();
    std::optional<platform::richtext::RtfPicture> found;
    // A block's length includes its separator. A block at 10 with length 6 ends at 16: a selection
    // up to 15 stays inside it, while one up to 16 takes in the break and is refused. A match
    // therefore lies within one paragraph.
    for (QTextBlock b = document->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        // A paragraph break inside the selection is visible text.
        if (b.position() + b.length() <= to) return false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The fragment is clipped to the selection, so a fragment at 20 to 30 under a
            // selection of 25 to 27 gives a = 25 and z = 27. An empty overlap is skipped below.
            const int a = std::max(from, fragment.position());
            const int z = std::min(to, fragment.position() + fragment.length());
            if (!fragment.isValid() || a >= z) continue;
            // Hidden text has to be passed over before the test below, or a help marker beside the
            // picture would count as a second selected item.
            if (platform::richtext::isHidden(fragment.charFormat())) continue;
            platform::richtext::RtfPicture pic;
            // An embedded picture takes one character of the document. A second visible piece, a
            // run longer than one character or a character without a picture each rule the
            // selection out.
            if (found || z - a != 1 || !platform::richtext::pictureOf(fragment.charFormat(), &pic))
                return false;
            found = pic;
        }
    }
    // The kind is judged after the whole selection has been walked. Pictures of other kinds are
    // refused here, and so is a metafile without data, since the graphic export needs the bytes.
    if (!found || found->kind != platform::richtext::RtfPicture::Kind::WindowsMetafile ||
        found->data.isEmpty())
        return false;
    // The output is written on success alone and may be null, which is how MetaOnClipBoard asks
    // for a plain yes or no.
    if (picture) *picture = *found;
    return true;
}

}  // namespace

// The editor has to exist before its signals are connected, and buildMenus sets M_ExportPic, which
// the right-click handler uses without a null check. The window has no slot yet at this point,
// because Tag still reads "-1".
ReportForm::ReportForm(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    // A menu bar given to the layout is placed above the layout's contents, so the editor added
    // below gets the remaining area without further sizing code.
    layout->setMenuBar(menuBar_);
    Out = new RichTextEditor(this);
    Out->setObjectName(QStringLiteral("Out"));
    // The window's stored properties of its editor: margins of 1 cm; the toolbar, ruler and
    // status bar keep their defaults (shown).
    Out->ReadProperties({{QStringLiteral("LeftMargin"), 567},
                         {QStringLiteral("RightMargin"), 567},
                         {QStringLiteral("TopMargin"), 567},
                         {QStringLiteral("BottomMargin"), 567}});
    layout->addWidget(Out);
    buildMenus();
    connect(Out, &RichTextEditor::RClick, this, [this] { onRightClick(); });
    // Key preview: F1 and Esc reach the window before the editor.
    if (Out->RTFObj()) Out->RTFObj()->installEventFilter(this);
    // exec blocks until the menu closes. Going through this member keeps the right-click path
    // usable with a replacement that does not wait for a user.
    showPopup = [](QMenu& menu, QPoint at) { menu.exec(at); };
}

ReportForm::~ReportForm() = default;

// toInt gives 0 for text that is not a number, and 0 is a valid slot. The ok flag is what turns
// such text into -1 and keeps it from pointing at the first report.
int32_t ReportForm::Slot() const {
    bool ok = false;
    const int slot = Tag.toInt(&ok);
    return ok ? slot : -1;
}

// The slot may be -1 here, and QueryUnload and Unload both test the result for null before using
// it.
worksheet::WindowRecord* ReportForm::record() const { return reportTable().record(Slot()); }

// The search is by object name through all levels of child objects, so items in nested submenus
// and in the pop-up menu are found too. It depends on add having set the name.
QAction* ReportForm::item(const QString& name) const { return findChild<QAction*>(name); }

// The action may be empty. Callers pass nullptr when their handler needs the QAction itself, which
// exists only after this call returns, and then make their own connection.
QAction* ReportForm::add(QMenu* menu, const QString& name, const QString& caption,
                         std::function<void()> action) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (action) connect(a, &QAction::triggered, this, [action] { action(); });
    return a;
}

// Runs once, from the constructor. Commands about a document's content go to the active report's
// editor or to this form, while program-wide commands go to reportHost().
void ReportForm::buildMenus() {
    H_File = menuBar_->addMenu(QStringLiteral("&File"));
    H_File->setObjectName(QStringLiteral("H_File"));
    for (int i = 0; i < 2; ++i) {
        add(H_File, QStringLiteral("M_New(%1)").arg(i),
            i == 0 ? QStringLiteral("New &Workbook") : QStringLiteral("New &Report"), [i] {
                services::BeginCalculation();
                // The same index picks the caption and the kind of window: 0 asks for a workbook
                // and 1 for a report.
                reportHost().NewDocumentWindow(int16_t(i));
                services::EndCalculation();
            });
    }
    add(H_File, "M_Open", QStringLiteral("&Open File..."),
        [] { reportHost().ShowOpenFileDialog(); });
    add(H_File, "M_Close", QStringLiteral("&Close Report"), [this] { closeWithQuestion(); });
    H_File->addSeparator();
    add(H_File, "M_Save", QStringLiteral("&Save Report"), [this] {
        // SaveDocument takes no argument and works on whatever document is current, so this report
        // has to be made current first. The Save As item and the pop-up menu's save items follow
        // the same order.
        MakeCurrent();
        reportHost().SaveDocument();
    });
    add(H_File, "M_SaveAs", QStringLiteral("Save Report &As..."), [this] {
        MakeCurrent();
        reportHost().SaveDocumentAs();
    });
    add(H_File, "M_Import", QStringLiteral("&Import Text..."),
        [] { reportHost().ImportTextData(); });
    add(H_File, "M_Export", QStringLiteral("&Export Text..."), [this] { ExportText(); });
    H_File->addSeparator();
    add(H_File, "M_Print", QStringLiteral("&Print..."),
        [this] { invokeEditor(this, &RichTextEditor::ShowPrintDialog); });
    add(H_File, "M_PrintPreview", QStringLiteral("Print Pre&view"),
        [this] { invokeEditor(this, &RichTextEditor::ShowPrintPreview); });
    add(H_File, "M_PrinterSetup", QStringLiteral("Prin&ter Setup..."),
        [this] { invokeEditor(this, &RichTextEditor::ShowPrintSetupDialog); });
    H_File->addSeparator();
    add(H_File, "M_Exit", QStringLiteral("E&xit"), [] { reportHost().ExitProgram(); });

    H_Edit = menuBar_->addMenu(QStringLiteral("&Edit"));
    H_Edit->setObjectName(QStringLiteral("H_Edit"));
    add(H_Edit, "M_Undo", QStringLiteral("&Undo Last"), [this] { activeEditor(this)->Undo(); });
    add(H_Edit, "M_Cut", QStringLiteral("Cu&t"), [this] { activeEditor(this)->Cut(); });
    add(H_Edit, "M_Copy", QStringLiteral("&Copy"), [this] { activeEditor(this)->Copy(); });
    add(H_Edit, "M_Paste", QStringLiteral("&Paste"), [this] { activeEditor(this)->Paste(); });
    add(H_Edit, "M_Delete", QStringLiteral("&Delete"), [this] { activeEditor(this)->Delete(); });
    H_Edit->addSeparator();
    add(H_Edit, "M_Search", QStringLiteral("&Find..."),
        [this] { invokeEditor(this, &RichTextEditor::ShowSearchDialog); });
    add(H_Edit, "M_Replace", QStringLiteral("&Replace..."),
        [this] { invokeEditor(this, &RichTextEditor::ShowSearchDialog); });
    H_Edit->addSeparator();
    M_ExportPic = add(H_Edit, "M_ExportPic", QStringLiteral("&Export Graphic..."),
                      [this] { ExportGraphic(); });
    // The selection can change at any time without the menu hearing of it, so the item's state is
    // worked out afresh each time the menu opens.
    connect(H_Edit, &QMenu::aboutToShow, this,
            [this] { M_ExportPic->setEnabled(MetaOnClipBoard()); });

    H_Insert = menuBar_->addMenu(QStringLiteral("&Insert"));
    H_Insert->setObjectName(QStringLiteral("H_Insert"));
    add(H_Insert, "M_DateTime", QStringLiteral("&Date and Time"), [this] { InsertDateTime(); });
    add(H_Insert, "M_PicInsert", QStringLiteral("Pi&cture..."), [this] { InsertPicture(); });

    H_Format = menuBar_->addMenu(QStringLiteral("F&ormat"));
    H_Format->setObjectName(QStringLiteral("H_Format"));
    add(H_Format, "M_Font", QStringLiteral("&Font..."),
        [this] { activeEditor(this)->ShowFontDialog(); });
    add(H_Format, "M_Paragraph", QStringLiteral("&Paragraph..."),
        [this] { invokeEditor(this, &RichTextEditor::ShowParagraphDialog); });
    add(H_Format, "M_Page", QStringLiteral("Page &Setup..."),
        [this] { invokeEditor(this, &RichTextEditor::ShowPageDialog); });
    QAction* defaults =
        add(H_Format, "M_DefaultSettings", QStringLiteral("Set Page &Defaults..."), nullptr);
    // The help context is read from the action when it is clicked, so a value set after the menu
    // was built is honoured. An action without the property gives 0.
    connect(defaults, &QAction::triggered, this,
            [this, defaults] { SetPageDefaults(defaults->property("HelpContextID").toInt()); });

    H_Analysis = menuBar_->addMenu(QStringLiteral("&Analysis"));
    H_Analysis->setObjectName(QStringLiteral("H_Analysis"));
    // These items get neither an object name nor a routine. The refresh below skips items without
    // a routine, so it leaves them disabled.
    for (const char* disabled : {"&Descriptive", "&Paired t", "&Non-parametric", "&Crosstabs"})
        H_Analysis->addAction(QString::fromLatin1(disabled))->setEnabled(false);
    H_Analysis->addSeparator();
    const auto sub = [this](const QString& caption) { return H_Analysis->addMenu(caption); };
    // Each item keeps its help context in its "HelpContextID" property, the number the main
    // window's item of the same command carries; a click stores it as the current help context
    // (except for the summary-data t tests) and runs the routine, named in "routine".
    const auto analysis = [this](QMenu* menu, const QString& name, const QString& caption,
                                 const QString& routine, int subItem, bool storeContext,
                                 int32_t helpContext) {
        QAction* a = add(menu, name, caption, nullptr);
        a->setProperty("HelpContextID", helpContext);
        a->setProperty("routine", routine);
        // The help context is read from the property at each click, but the routine name is
        // captured now. Changing the "routine" property later would alter what refresh checks and
        // not what the click runs.
        connect(a, &QAction::triggered, this, [a, routine, subItem, storeContext] {
            const int32_t context = a->property("HelpContextID").toInt();
            if (storeContext) platform::help::SetCurrentHelpContext(context);
            reportHost().RunAnalysis(routine, context, subItem);
        });
        return a;
    };
    const auto array = [&](QMenu* menu, const QString& name, const QString& routine,
                           const QStringList& captions, const QList<int32_t>& contexts) {
        // Names count from 1 and sub-items from 0. The third entry of the Exact menu is named
        // M_Exact(3) and runs with sub-item 2 and context 1103. Reordering the captions therefore
        // changes what the routine receives. A missing context becomes 0, because value() does not
        // fail past the end of the list.
        for (int i = 0; i < captions.size(); ++i)
            analysis(menu, QStringLiteral("%1(%2)").arg(name).arg(i + 1), captions[i], routine, i,
                     true, contexts.value(i));
    };
    array(sub(QStringLiteral("&Exact")), "M_Exact", "LaunchExactTestsCalculator",
          {"&Sign", "&Fisher", "&Expanded Fisher", "&r by c Fisher", "&Matched Pairs",
           "&Odds Ratio CI", "&Poisson Rate CI"},
          {1101, 1102, 1103, 1305, 1104, 1105, 20910});
    QMenu* chi = sub(QStringLiteral("&Chi-square"));
    const QString chiCalc = QStringLiteral("LaunchChiSquareCalculator");
    analysis(chi, "M_Chi_22", "&2 by 2", chiCalc, 0, true, 1301);
    QMenu* twoByK = chi->addMenu(QStringLiteral("2 by &k"));
    analysis(twoByK, "M_Chi_2k_nt", "&Without Trend", chiCalc, 1, true, 1302);
    analysis(twoByK, "M_Chi_2k_tk", "&Trend Scores 1 to k", chiCalc, 2, true, 1302);
    analysis(twoByK, "M_Chi_2k_ts", "&Enter Trend Scores", chiCalc, 3, true, 1302);
    analysis(chi, "M_Chi_rc", "&r by c", chiCalc, 4, true, 1305);
    analysis(chi, "M_Chi_mcnemar", "&McNemar", chiCalc, 5, true, 1104);
    analysis(chi, "m_chi_mh", "Mantel-&Haenszel", chiCalc, 6, true, 1307);
    analysis(chi, "M_Chi_Woolf", "&Woolf", chiCalc, 7, true, 1308);
    // This item opens another calculator than its neighbours. Sub-item 5 with context 1405 is the
    // same pair that the "Kappa && Maxwell" entry of the Miscellaneous menu passes, so the two
    // must be changed together.
    analysis(chi, "M_Chi_Maxwell", "Ma&xwell", "LaunchClinicalEpiCalculator", 5, true, 1405);
    array(sub(QStringLiteral("&Proportions")), "M_Proportions", "LaunchProportionsCalculator",
          {"&Single", "&Paired", "&Two Independent"}, {1201, 1202, 1203});
    // A doubled ampersand in a caption shows as one literal character, while a single one marks
    // the shortcut letter.
    array(sub(QStringLiteral("&Rates")), "M_Rate", "LaunchRatesCalculator",
          {"&Poisson Rate CI", "&Compare Two Rates", "&Direct Standardization",
           "&Indirect Standardization && SMR"},
          {20910, 20920, 20930, 20940});
    array(
        sub(QStringLiteral("&Distributions")), "M_Distributions", "LaunchDistributionCalculator",
        {"&Normal", "Student's &t", "&F (Variance Ratio)", "&Chi-Square", "Studentized Range (&Q)",
         "&Binomial", "&Poisson", "&Kendall's tau", "&Spearman's rho", "&Non-Central t"},
        {5101, 5102, 5103, 5104, 5105, 5106, 5107, 5108, 5109, 5110});
    array(sub(QStringLiteral("Sample &Size")), "M_Sample", "LaunchSampleSizeCalculator",
          {"Paired and 1 sample &t", "&Unpaired t", "&Independent Case-Control",
           "Independent Coho&rt", "&Matched Case-Control", "&Paired Cohort", "Population &Survey",
           "Sur&vival Times", "&Correlation"},
          {2201, 2202, 2203, 2204, 2205, 2206, 2207, 2208, 2209});
    array(sub(QStringLiteral("Randomi&zation")), "M_Randomization", "LaunchRandomizationCalculator",
          {"&Series x to y", "&Intervention-Control Pairs", "&Two Independent Groups", "&Blocks"},
          {20701, 20702, 20703, 20709});
    array(sub(QStringLiteral("&Miscellaneous")), "M_Misc", "LaunchClinicalEpiCalculator",
          {"&Risk (Prospective)", "Risk (R&etrospective)", "&Diagnostic Test (2 by 2)",
           "&Likelihood Ratios (2 by k)", "&Number Needed to Treat", "&Kappa && Maxwell",
           "Screening &Test Errors"},
          {1401, 1409, 1402, 1403, 1404, 1405, 1406});
    QMenu* summary = sub(QStringLiteral("Su&mmary data t"));
    // The summary-data t tests take the item's help context without it becoming current.
    analysis(summary, "M_summss", "&Single Sample", "RunSingleSampleTFromSummary", -1, false,
             140202);
    analysis(summary, "M_Summup", "&Unpaired", "RunUnpairedTFromSummary", -1, false, 140203);
    H_Analysis->addSeparator();
    analysis(H_Analysis, "M_R_Options", "&Options...", "AnalysisOptionsDialog", -1, true, 20010);
    // An item whose routine the program has not bound shows disabled, not enabled and silent.
    const auto refresh = [](QMenu* menu) {
        // The entries that open submenus and the separators carry no "routine" property, so their
        // state is left alone.
        for (QAction* a : menu->actions()) {
            const QString routine = a->property("routine").toString();
            if (!routine.isEmpty()) a->setEnabled(reportHost().HasAnalysisRoutine(routine));
        }
    };
    // The search also reaches menus inside menus, such as "2 by k". It has to come after all the
    // submenus have been created, or the later ones would never be refreshed. H_Analysis is not
    // its own child and gets a separate connection.
    for (QMenu* menu : H_Analysis->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, [menu, refresh] { refresh(menu); });
    connect(H_Analysis, &QMenu::aboutToShow, this, [this, refresh] { refresh(H_Analysis); });

    H_Tools = menuBar_->addMenu(QStringLiteral("&Tools"));
    H_Tools->setObjectName(QStringLiteral("H_Tools"));
    add(H_Tools, "M_Setup_Tools", QStringLiteral("&Setup Tools..."),
        [] { reportHost().ShowSetupTools(); });

    H_Window = menuBar_->addMenu(QStringLiteral("&Window"));
    H_Window->setObjectName(QStringLiteral("H_Window"));
    const char* const arrange[] = {"&Cascade", "Tile &Horizontally", "Tile &Vertically",
                                   "&Arrange Icons"};
    // The position in the list of captions is the number handed to ArrangeWindows, so the order of
    // the captions carries meaning.
    for (int i = 0; i < 4; ++i)
        add(H_Window, QStringLiteral("M_Arrange(%1)").arg(i), QString::fromLatin1(arrange[i]),
            [i] { reportHost().ArrangeWindows(i); });
    add(H_Window, "M_Maximize", QStringLiteral("&Maximize"), [this] { showMaximized(); });

    H_Help = menuBar_->addMenu(QStringLiteral("&Help"));
    H_Help->setObjectName(QStringLiteral("H_Help"));
    add(H_Help, "M_HelpContents", QStringLiteral("&Contents and Index..."),
        [] { reportHost().ShowHelpContents(); });
    add(H_Help, "M_Method_Selection", QStringLiteral("&Method Selection..."),
        [] { reportHost().ShowHelpTopic(120999); });
    add(H_Help, "M_About", QStringLiteral("&About Korvane..."), [] {
        reportHost().ShowAbout();
        services::FocusCurrentDocument();
    });

    // The tab bar's pop-up menu.
    PopUp = new QMenu(this);
    P_Print = add(PopUp, "P_Print", QStringLiteral("&Print..."),
                  [this] { invokeEditor(this, &RichTextEditor::ShowPrintDialog); });
    P_Save = add(PopUp, "P_Save", QStringLiteral("&Save"), [this] {
        MakeCurrent();
        reportHost().SaveDocument();
    });
    P_SaveAs = add(PopUp, "P_SaveAs", QStringLiteral("Save &As..."), [this] {
        MakeCurrent();
        reportHost().SaveDocumentAs();
    });
    P_Import =
        add(PopUp, "P_Import", QStringLiteral("&Import..."), [] { reportHost().ImportTextData(); });
    P_Export = add(PopUp, "P_Export", QStringLiteral("&Export..."), [this] { ExportText(); });
    // The close request: the tab bar closes the current report when the menu returns.
    P_Close = add(PopUp, "P_Close", QStringLiteral("&Close"),
                  [] { worksheet::workbookTable().CurrentWindowKind = -2; });
}

void ReportForm::Load() {
    // The editor starts at the main window's size. Without a main window it keeps the size it has.
    if (QWidget* main = reportHost().MainWindow()) Out->resize(main->size());
    reportHost().CopyRecentFilesMenu(*this);
    reportHost().BuildToolsMenu(*this);
    // A twip is 1/1440 of an inch, so a unit of exactly 1440 twips means inches. The comparison is
    // exact because 1440 has no rounding error as a double.
    bool inches = services::MeasureUnitTwips() == 1440.0;
    Out->setMeasureInches(inches);
}

// Publishes this report as the current document: first the kind and slot in the workbook table,
// then the editor handle, then the selected tab. Commands started from elsewhere find the report
// through this shared state.
void ReportForm::Activate() {
    dlg::SetBusyCursor();
    const int32_t slot = Slot();
    worksheet::WorkbookTable& books = worksheet::workbookTable();
    books.CurrentWindowIndex = slot;
    books.CurrentWindowKind = 1;
    // The form is looked up by slot, not taken as this. While the window has no place in the
    // table, the lookup gives nothing to publish and the stored handles keep their earlier values.
    if (ReportForm* f = reportTable().form(slot)) {
        reportOutputState().CurrentEditorHandle = f->Out->hWnd();
        services::SetLastReportWindowHandle(f->Out);
    }
    reportHost().ShowTabBar();
    // The tab is identified by the caption, and Unload removes it by the same text, so a caption
    // that changes has to be matched on the tab.
    reportHost().SelectWindowTab(Caption());
    ResizeEditor();
    Out->setVisible(true);
    // QueryUnload and Unload raise this flag, and resizeEvent ignores resizing while it is set.
    // Activating a report ends that state.
    worksheet::worksheetState().WindowsChanging = false;
    dlg::ClearBusyCursor();
}

// Sets the current document without the rest of Activate: the tab, the stored editor handle and
// the visibility of the editor stay as they are.
void ReportForm::MakeCurrent() {
    worksheet::WorkbookTable& books = worksheet::workbookTable();
    books.CurrentWindowKind = 1;
    books.CurrentWindowIndex = Slot();
}

void ReportForm::Deactivate() { Out->setProperty("HelpContextID", 0); }

void ReportForm::ResizeEditor() {
    // The layout keeps the editor on the client area below the menu bar.
    if (layout()) layout()->activate();
}

// The checks run in order: a running calculation keeps the window open without a question, a
// report with nothing unsaved may close without one, and otherwise the user decides.
bool ReportForm::QueryUnload() {
    worksheet::WorksheetState& state = worksheet::worksheetState();
    state.WindowsChanging = true;
    if (services::CalculationRunning()) return true;
    if (!HasUnsavedResults(Out)) return false;
    // A busy pointer left over from earlier work is removed before the user has to answer.
    dlg::ClearBusyCursor();
    const worksheet::WindowRecord* rec = record();
    // The table's caption is preferred. The window title serves for a form that has no record.
    const QString caption = rec ? rec->Caption : Caption();
    const int32_t answer = dlg::ShowCenteredMessage(
        QStringLiteral("Save changes to ") + caption + u'?', dlg::kStyleYesNoCancelQuestion,
        QStringLiteral("Korvane Close-Down"), std::nullopt, platform::help::CurrentHelpContext(),
        this);
    bool keep = false;
    if (answer == dlg::kResultYes) {
        // The save acts on this report, whichever document is current when the question comes.
        worksheet::WorkbookTable& books = worksheet::workbookTable();
        const int32_t oldKind = books.CurrentWindowKind;
        const int32_t oldIndex = books.CurrentWindowIndex;
        books.CurrentWindowKind = 1;
        books.CurrentWindowIndex = Slot();
        // A save that returns false keeps the window open, so a save that did not go through does
        // not cost the user the report.
        keep = !reportHost().SaveDocument();
        // The former current document is put back whether or not the save succeeded, so closing a
        // report in the background does not change what later commands act on.
        books.CurrentWindowKind = oldKind;
        books.CurrentWindowIndex = oldIndex;
    } else if (answer != dlg::kResultNo) {
        // Any answer other than Yes or No, such as Cancel, leaves the report open and returns the
        // focus to its text.
        keep = true;
        Out->setFocus();
    }
    state.WindowsChanging = false;
    return keep;
}

void ReportForm::Unload() {
    // Both closeEvent and the program can lead here. The guard makes the count drop and the slot
    // clear once per window, and since the flag is set before anything else, a nested call returns
    // at once.
    if (unloaded_) return;
    unloaded_ = true;
    worksheet::worksheetState().WindowsChanging = true;
    hide();
    ReportTable& table = reportTable();
    const int32_t slot = Slot();
    // A window that was never placed in the table has no record, and then the number of open
    // reports must not drop.
    if (worksheet::WindowRecord* rec = table.record(slot)) {
        rec->InUse = false;
        rec->Changed = false;
        --table.OpenReportCount;
    }
    if (slot >= 0 && size_t(slot) < table.ReportForms.size())
        table.ReportForms[size_t(slot)] = nullptr;
    // The table shrinks by one when its last slot is the first free one.
    for (size_t i = 0; i < table.ReportRecords.size(); ++i) {
        if (table.ReportRecords[i].InUse) continue;
        // With slots in use, in use, free, the last one is removed. With in use, free, free, the
        // first free slot is not the last, so nothing is removed. A single slot always stays. Both
        // vectors shrink together because one index serves both, and removing from the end alone
        // keeps the slot numbers held by other windows valid.
        if (i == table.ReportRecords.size() - 1 && i > 0) {
            table.ReportRecords.pop_back();
            table.ReportForms.pop_back();
        }
        break;
    }
    reportHost().HideTabBarWhenEmpty();
    reportHost().RemoveWindowTab(Caption());
    // Unloaded by the program (a report that could not be read, the close-down), not by its
    // close box: the window goes, with its frame, as the close box would have it go. Code that
    // used this window may still be on the stack.
    deleteLater();
}

// close() returns false when closeEvent ignores the event, which is how a refused question reaches
// the caller.
bool ReportForm::closeWithQuestion() { return close(); }

void ReportForm::closeEvent(QCloseEvent* event) {
    // After Unload the question is skipped, because the slot has already been given up and may
    // belong to another report.
    if (!unloaded_ && QueryUnload()) {
        event->ignore();
        return;
    }
    Unload();
    event->accept();
}

void ReportForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // Inside the main window every report hears the main window's activation; only the
        // MDI area's active window becomes the current document.
        auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        // A report outside an MDI area counts as active by itself. Inside one, its subwindow has
        // to be the area's active one.
        const bool activeHere = !sub || !sub->mdiArea() || sub->mdiArea()->activeSubWindow() == sub;
        // For an embedded widget isActiveWindow() speaks of the top-level window around it. That
        // is why the MDI check is needed before Activate, while losing activation reaches
        // Deactivate in each report.
        if (isActiveWindow()) {
            if (activeHere) Activate();
        } else {
            Deactivate();
        }
    }
    QWidget::changeEvent(event);
}

void ReportForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A minimized window has no useful area to lay out, and while windows are being opened or
    // closed the intermediate sizes are ignored.
    if (isMinimized() || worksheet::worksheetState().WindowsChanging) return;
    ResizeEditor();
}

void ReportForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        // Accepting the event stops it from travelling on to the parent widget, which might handle
        // F1 as well.
        event->accept();
        services::ShowHelpForControl(Out);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ReportForm::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) Out->setFocus();
    QWidget::keyReleaseEvent(event);
}

// Keys typed in the text go to the rich text box and would not reach this window's key handlers,
// so they are caught here. F1 is consumed, whereas the release of Esc sets the focus and still
// goes on to the box.
bool ReportForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        services::ShowHelpForControl(Out);
        return true;
    }
    if (event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        Out->setFocus();
    return QWidget::eventFilter(watched, event);
}

void ReportForm::onRightClick() {
    // The state is set here as well as when the menu is about to show, so it is right even if
    // showPopup has been replaced by something that never opens the menu.
    M_ExportPic->setEnabled(MetaOnClipBoard());
    showPopup(*H_Edit, QCursor::pos());
}

// The cast is needed because activeEditor takes a mutable form. Nothing is changed through it:
// passing null as the picture makes this a query.
bool ReportForm::MetaOnClipBoard() const {
    // Asked of the document itself: the user's clipboard is never touched.
    return selectedMetafile(activeEditor(const_cast<ReportForm*>(this)), nullptr);
}

void ReportForm::ExportText() {
    // The request is one shared record that also serves picture insertion, so the fields that
    // matter are filled in before ChooseFile reads them.
    dlg::FileDialogRequestRecord& r = dlg::FileDialogRequest();
    r.HelpContext = 21110;
    r.Title = QStringLiteral("Export Text");
    r.Filter = QStringLiteral("ASCII text (*.txt)|*.txt|Rich text format (*.rtf)|*.rtf");
    r.DefaultExtension = QStringLiteral("txt");
    r.Action = dlg::kFileDialogSave;
    ReportForm* current = reportTable().currentReport();
    // The proposed name comes from the current report and not necessarily from this window, in
    // line with the text below, which comes from the active editor.
    r.FilePattern = ProposedExportName((current ? current : this)->Caption());
    if (!dlg::ChooseFile(this)) return;
    const QString path = dlg::CurrentFilePath();
    RichTextEditor* editor = activeEditor(this);
    // The format follows the ending of the chosen path, not the filter picked in the dialog. Upper
    // and lower case are alike, so "notes.RTF" is written as rich text and "notes.txt" as plain
    // text.
    const bool rtf = path.endsWith(QStringLiteral("rtf"), Qt::CaseInsensitive);
    // A text file holds a line for each paragraph and table row, the cells separated by tabs,
    // in UTF-8, the encoding of the system's locales (RTF is 7-bit text already).
    QString text = rtf ? editor->RTFString()
                       : platform::richtext::writePlainText(*editor->RTFObj()->document());
    // Help markers are hidden in the window but would be readable in the file, so they are taken
    // out of the text in both formats before it is written.
    reporteditor::StripHelpMarkers(text);
    const platform::runtime::FileWriteOutcome written = platform::runtime::WriteFileSafely(
        path, text.toUtf8(), platform::runtime::WriteTarget::Named);
    // Success is silent. A failure shows the path together with the reason given by the writer.
    if (!written.ok)
        dlg::ShowCenteredMessage(
            QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + written.reason,
            dlg::kStyleOkExclamation, QStringLiteral("Export Text"), std::nullopt,
            platform::help::CurrentHelpContext(), this);
}

void ReportForm::InsertPicture() {
    dlg::FileDialogRequestRecord& r = dlg::FileDialogRequest();
    r.HelpContext = 23400;
    r.Title = QStringLiteral("Insert picture file");
    r.Filter = QStringLiteral(
        "Bitmap (*.bmp)|*.bmp|Metafile (*.wmf)|*.wmf|Enhanced Metafile (*.emf)|*.emf|Compuserve "
        "GIF (*.gif)|*.gif|"
        "JPEG (*.jpg)|*.jpg");
    r.FilePattern = QStringLiteral("*.bmp;*.wmf;*.emf;*.gif;*.jpg;*.jpeg");
    r.Action = dlg::kFileDialogOpen;
    if (!dlg::ChooseFile(this)) return;
    QString path = dlg::CurrentFilePath();
    QString none;
    // There is no fallback to Out here. Without a current editor the result is -1, which leads to
    // the same message as a picture that could not be read.
    RichTextEditor* editor = CurrentReportEditor();
    const int32_t result = editor ? editor->InsertPictureFile(path, none) : -1;
    if (result < 0) {
        dlg::ClearBusyCursor();
        dlg::ShowCenteredMessage(QStringLiteral("Could not insert picture"),
                                 dlg::kStyleOkExclamation, std::nullopt, std::nullopt,
                                 platform::help::CurrentHelpContext(), this);
    }
}

void ReportForm::InsertDateTime() {
    // The clock is read once, so the date and the time belong to the same moment even around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    // The line breaks on both sides set the stamp apart from the text around it. The order and
    // form of the date and time follow the system's regional settings.
    QString text = QStringLiteral("\r\n") + locale.toString(now.date(), QLocale::ShortFormat) +
                   QStringLiteral(", ") + locale.toString(now.time(), QLocale::LongFormat) +
                   QStringLiteral("\r\n");
    QString none;
    // The stamp goes into this window's own editor, not through activeEditor as the other editing
    // commands do.
    Out->InsertStringText(text, none);
}

void ReportForm::ExportGraphic() {
    platform::richtext::RtfPicture picture;
    // The selection is examined again, since the command can be started without the menu having
    // just refreshed its state. With no metafile selected the command does nothing.
    if (!selectedMetafile(activeEditor(this), &picture)) return;
    reportHost().ShowGraphicExport(picture.data);
}

void ReportForm::SetPageDefaults(int32_t helpContext) { ShowReportDefaults(helpContext); }

}  // namespace korvane::report
