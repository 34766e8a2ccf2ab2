// report_form.h: the document window of a report: the report editor, the report menu bar,
// activation, the save question, table upkeep at unload, text export, picture insertion and
// graphic export.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;

namespace korvane::reporteditor {
class RichTextEditor;
}

namespace korvane::worksheet {
struct WindowRecord;
}

namespace korvane::report {

class ReportForm : public QWidget {
    Q_OBJECT
public:
    explicit ReportForm(QWidget* parent = nullptr);
    ~ReportForm() override;

    // The slot index in the report table as decimal text; "-1" until the window is placed.
    QString Tag = QStringLiteral("-1");
    int32_t Slot() const;
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    worksheet::WindowRecord* record() const;

    reporteditor::RichTextEditor* Out = nullptr;

    QMenuBar* menuBar() const { return menuBar_; }
    QMenu* H_File = nullptr;
    QMenu* H_Edit = nullptr;
    QMenu* H_Insert = nullptr;
    QMenu* H_Format = nullptr;
    QMenu* H_Analysis = nullptr;
    QMenu* H_Tools = nullptr;
    QMenu* H_Window = nullptr;
    QMenu* H_Help = nullptr;
    QAction* M_ExportPic = nullptr;
    QMenu* PopUp = nullptr;
    QAction* P_Print = nullptr;
    QAction* P_Save = nullptr;
    QAction* P_SaveAs = nullptr;
    QAction* P_Import = nullptr;
    QAction* P_Export = nullptr;
    QAction* P_Close = nullptr;
    // Shows a pop-up menu at a global position (tests replace it).
    std::function<void(QMenu&, QPoint)> showPopup;

    // The action of a menu item by its name ("M_Copy", "M_Exact(3)" ...), or null.
    QAction* item(const QString& name) const;

    // Window events.
    void Load();
    void Activate();
    void Deactivate();
    // Makes this report the current document, so that a command of this window acts on it.
    void MakeCurrent();
    void ResizeEditor();
    // The save question; true keeps the window open.
    bool QueryUnload();
    void Unload();
    // Closes through the save question; false when the window stayed open.
    bool closeWithQuestion();

    // True when the editor's selection is a metafile picture.
    bool MetaOnClipBoard() const;

    // Commands.
    void ExportText();
    void InsertPicture();
    void InsertDateTime();
    void ExportGraphic();
    void SetPageDefaults(int32_t helpContext);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    QAction* add(QMenu* menu, const QString& name, const QString& caption,
                 std::function<void()> action);
    void onRightClick();

    QMenuBar* menuBar_ = nullptr;
    bool unloaded_ = false;
};

}  // namespace korvane::report
