// opening_dialog.cpp: the "Open or Create File" dialog.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/opening_dialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "platform/runtime/app_folders.h"
#include "services/busy_state.h"
#include "services/settings.h"
#include "shell/document_windows.h"
#include "shell/shell_utils.h"

namespace korvane::shell {

namespace dlg = platform::dialogs;

namespace {

// The pointer lives in a function-local static, made on first use and handed out by reference, so
// ShowOpeningDialog can set and clear it. Being a QPointer, it also turns null by itself if the
// dialog is destroyed.
QPointer<OpeningDialog>& Shown() {
    static QPointer<OpeningDialog> dialog;
    return dialog;
}

// A QLabel has no double-click signal, so the label's mouse events go through the event filter of
// the parent's window. The parent must therefore be the dialog or already lie inside it when this
// is called; the filter stays installed when the constructor later moves the label into a group
// box.
QLabel* Icon(QStyle::StandardPixmap which, const QString& tip, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
    label->setToolTip(tip);
    label->installEventFilter(parent->window());
    return label;
}

// A chosen file that is gone: a beep and the message over the dialog.
bool ChosenFileFound(const QString& path, QWidget* dialog) {
    if (platform::runtime::FileExists(path)) return true;
    QApplication::beep();
    // Both callers set the busy cursor before asking, so it is cleared here and they can simply
    // return on false.
    services::ClearBusyCursor();
    dlg::ShowCenteredMessage(NotAvailableText(path), dlg::kExclamation,
                             QStringLiteral("Looking for File"), std::nullopt, std::nullopt,
                             dialog);
    return false;
}

}  // namespace

// Positions are given in twips and converted by px; at 15 twips to the pixel, 6060 by 4125 comes
// to 404 by 275 pixels. The fixed layout is built first, then widened if the option captions need
// more room in the running font.
OpeningDialog::OpeningDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Opening"));
    setWindowTitle(QStringLiteral("Open or Create File"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setProperty("HelpContextID", 50100);
    platform::help::InstallHelpKey(this, 50100);
    auto px = [](int twips) { return dlg::TwipsToPixels(twips); };
    setFixedSize(px(6060), px(4125));

    auto* create = new QGroupBox(QStringLiteral("Create"), this);
    create->setGeometry(px(120), px(120), px(5800), px(1150));
    const QString newBookTip = QStringLiteral("Double click here to start a new workbook");
    const QString newReportTip = QStringLiteral("Double click here to start a new report");
    workbookIcon_ = Icon(QStyle::SP_FileIcon, newBookTip, this);
    // setParent puts a widget at (0, 0) of its new parent, so the geometry has to be set after it.
    // The same order holds for the other two icons.
    workbookIcon_->setParent(create);
    workbookIcon_->setGeometry(px(120), px(300), px(480), px(480));
    newWorkbook_ = new QRadioButton(QStringLiteral("New Korvane Workbook"), create);
    newWorkbook_->setToolTip(newBookTip);
    newWorkbook_->setGeometry(px(700), px(400), px(2300), px(300));
    reportIcon_ = Icon(QStyle::SP_FileDialogDetailedView, newReportTip, this);
    reportIcon_->setParent(create);
    reportIcon_->setGeometry(px(3000), px(300), px(480), px(480));
    newReport_ = new QRadioButton(QStringLiteral("New Korvane Report"), create);
    newReport_->setToolTip(newReportTip);
    newReport_->setGeometry(px(3550), px(400), px(2200), px(300));

    auto* open = new QGroupBox(QStringLiteral("Open"), this);
    open->setGeometry(px(120), px(1350), px(5800), px(2100));
    list_ = new QListWidget(open);
    list_->setObjectName(QStringLiteral("List1"));
    list_->setToolTip(QStringLiteral("Double click on on a file name to open that file"));
    list_->setGeometry(px(120), px(300), px(3900), px(1650));
    browse_ = new QPushButton(QStringLiteral("&Browse for File"), open);
    browse_->setToolTip(
        QStringLiteral("Click here to search a disk or network for a file to open"));
    browse_->setGeometry(px(4150), px(1500), px(1550), px(400));
    browseIcon_ = Icon(QStyle::SP_DirOpenIcon, QString(), this);
    browseIcon_->setParent(open);
    browseIcon_->setGeometry(px(4650), px(600), px(480), px(480));

    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setGeometry(px(3000), px(3550), px(1300), px(400));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_->setGeometry(px(4500), px(3550), px(1300), px(400));

    // Each option as wide as its caption needs in the running font, the report's icon and
    // option after it, and the window as wide as that row.
    const int gap = px(100);
    newWorkbook_->resize(std::max(newWorkbook_->width(), newWorkbook_->sizeHint().width()),
                         newWorkbook_->height());
    // The icon only ever moves right: it keeps its place unless the widened option, plus the gap,
    // reaches past it.
    reportIcon_->move(std::max(reportIcon_->x(), newWorkbook_->geometry().right() + gap),
                      reportIcon_->y());
    newReport_->setGeometry(reportIcon_->geometry().right() + px(70), newReport_->y(),
                            std::max(newReport_->width(), newReport_->sizeHint().width()),
                            newReport_->height());
    // The extra width the Create box needs to hold the report option and its right margin. With
    // the option's right edge at 400, a margin of 8 and a box 386 wide, grow is 22; a row that
    // already fits gives 0 and nothing moves.
    const int grow = std::max(0, newReport_->geometry().right() + px(120) - create->width());
    if (grow > 0) {
        // The size is fixed, so a plain resize would be held to the old limits; setFixedSize moves
        // the limits as well.
        setFixedSize(width() + grow, height());
        create->resize(create->width() + grow, create->height());
        open->resize(open->width() + grow, open->height());
        list_->resize(list_->width() + grow, list_->height());
        // These controls sit at the right, so they shift by the same amount and keep their
        // distance from the widened edge.
        for (QWidget* w : {static_cast<QWidget*>(browse_), static_cast<QWidget*>(browseIcon_),
                           static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_)})
            w->move(w->x() + grow, w->y());
    }

    newWorkbook_->installEventFilter(this);
    newReport_->installEventFilter(this);
    list_->installEventFilter(this);
    // The item is ignored because the handler works from the list's current row, which the click
    // has already set.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OpenSelectedRecentFile(); });
    connect(ok_, &QPushButton::clicked, this, &OpeningDialog::Ok);
    connect(cancel_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(browse_, &QPushButton::clicked, this, &OpeningDialog::Browse);
}

// Captions must be in the order of the RecentFiles setting, because the selected row number is
// used later as an index into it.
void OpeningDialog::FillRecentFiles(const QStringList& captions) {
    list_->clear();
    list_->addItems(captions);
}

void OpeningDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    services::ClearBusyCursor();
    // With the list focused and its first row current, Return or OK opens the first recent file
    // straight away. An empty list has no current row, and the open then does nothing.
    list_->setFocus();
    if (list_->count() > 0) list_->setCurrentRow(0);
}

bool OpeningDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_) {
        if (event->type() == QEvent::FocusIn) {
            // Choosing the list clears a chosen option, so OK opens the selected file.
            newWorkbook_->setAutoExclusive(false);
            newReport_->setAutoExclusive(false);
            // A checked auto-exclusive radio button refuses to be unchecked, so exclusivity is off
            // for both buttons while they are cleared and is restored afterwards.
            newWorkbook_->setChecked(false);
            newReport_->setChecked(false);
            newWorkbook_->setAutoExclusive(true);
            newReport_->setAutoExclusive(true);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                OpenSelectedRecentFile();
                // Consuming the key keeps Return from travelling on to the dialog, where it could
                // press the default OK button as well.
                return true;
            }
            if (key == Qt::Key_Escape) {
                done(QDialog::Rejected);
                return true;
            }
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == newWorkbook_ || watched == workbookIcon_) {
            NewDocument(0);
            return true;
        }
        if (watched == newReport_ || watched == reportIcon_) {
            NewDocument(1);
            return true;
        }
        if (watched == browseIcon_) {
            Browse();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Kind 0 makes a workbook and 1 a report. The busy cursor and the calculation bracket are released
// in the reverse order of being set, and the dialog closes only once the new window call has
// returned.
void OpeningDialog::NewDocument(int16_t kind) {
    services::BeginCalculation();
    services::SetBusyCursor();
    NewDocumentWindow(kind);
    services::ClearBusyCursor();
    services::EndCalculation();
    done(QDialog::Accepted);
}

// A checked option wins over the list selection. This works because focusing the list clears both
// options: choose New Korvane Report, then click a file, and OK opens the file.
void OpeningDialog::Ok() {
    if (newWorkbook_->isChecked())
        NewDocument(0);
    else if (newReport_->isChecked())
        NewDocument(1);
    else
        OpenSelectedRecentFile();
}

void OpeningDialog::OpenSelectedRecentFile() {
    const int row = list_->currentRow();
    const std::vector<services::RecentFileItem>& items = services::Settings().RecentFiles;
    // An empty list and no option chosen: nothing to do, the dialog stays.
    if (row < 0 || size_t(row) >= items.size()) return;
    // This is a reference, so the assignment below changes the shared current path itself, which
    // is how the chosen file is passed on without arguments.
    QString& path = dlg::CurrentFilePath();
    path = RecentFileFullPath(items[size_t(row)].Path, dlg::DataFolder());
    dlg::SplitChosenPath();
    services::SetBusyCursor();
    if (!ChosenFileFound(path, this)) return;
    // The position is counted from one, so list row 2 is passed as 3. A missing file has already
    // returned above and leaves the recent list alone.
    BringRecentFileToTop(row + 1);
    const bool opened = OpenChosenDocument();
    services::ClearBusyCursor();
    // A failed open leaves the dialog up for another choice.
    if (opened) {
        setEnabled(false);
        done(QDialog::Accepted);
    }
}

// Cancelling the file dialog or picking a file that is gone returns to this dialog. Past those
// checks it closes whether or not the document opens, unlike the recent file route.
void OpeningDialog::Browse() {
    list_->setEnabled(true);
    PrepareOpenFileRequest().FilePattern = QStringLiteral("*.kvw;*.bxw;*.csv;*.tab;*.xls;*.rtf");
    if (!dlg::ChooseFile(this)) return;
    // A copy, not a reference, so the recent list gets the name as chosen even if the shared path
    // changes during the open.
    const QString path = dlg::CurrentFilePath();
    services::SetBusyCursor();
    if (!ChosenFileFound(path, this)) return;
    hide();
    // Lets the hiding take effect on screen before the open, which may keep the event loop
    // waiting.
    QCoreApplication::processEvents();
    const bool opened = OpenChosenDocument();
    services::ClearBusyCursor();
    if (opened) AddRecentFile(path);
    done(QDialog::Accepted);
}

// Blocks until the dialog closes and drops its result, since the dialog's own handlers have done
// the opening by then. The list is filled before exec because showEvent selects the first row.
void ShowOpeningDialog(QWidget* owner, int maxEntries) {
    OpeningDialog dialog(owner);
    dialog.FillRecentFiles(RecentFileListCaptions(services::Settings().RecentFiles, maxEntries));
    dlg::CenterFormOnParent(&dialog, owner);
    services::ClearBusyCursor();
    QCoreApplication::processEvents();
    // Published just for the time exec runs; the dialog is a local object, so the pointer is
    // cleared before it goes out of scope.
    Shown() = &dialog;
    dialog.exec();
    Shown() = nullptr;
}

// Null whenever no opening dialog is running, so callers must check before use.
OpeningDialog* CurrentOpeningDialog() { return Shown().data(); }

}  // namespace korvane::shell
