// rich_text_editor_p.h: the private state of the report editor control.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_RICH_TEXT_EDITOR_P_H
#define KORVANE_REPORTEDITOR_RICH_TEXT_EDITOR_P_H

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "platform/richtext/rtf_writer.h"
#include "reporteditor/page_setup.h"
#include "reporteditor/paragraph_dialog.h"
#include "reporteditor/printing.h"
#include "reporteditor/rich_text_editor.h"
#include "reporteditor/ruler.h"

class QComboBox;
class QLabel;
class QStatusBar;

namespace korvane::reporteditor {

class ColourFrame;
class DropDownFrame;
class DropDownList;
class EditorToolbar;

struct UndoSnapshot {
    QByteArray code;
    int32_t start = -1;  // -1: no snapshot
    int32_t length = 0;
    // The snapshot is the text as it stands, written when Undo needs it: taken while the
    // window is drawn, it lasts only until the text next changes (see onBoxChange).
    bool unwritten = false;
};

class RichTextEditorPrivate {
public:
    explicit RichTextEditorPrivate(RichTextEditor* q);

    void Initialize();
    void LayoutControls();
    void UpdateTools();
    void ReadParagraphState();
    void DrawRuler(bool reload);
    // written: the text written out now, as a snapshot that must outlast the changes that
    // follow it (the window's drawing is about to stop).
    void SaveUndoSnapshot(bool written = false);
    // Empty find text: keep the selection; else select the found text. False when not found.
    bool ApplyFindText(const QString& findText);
    // false when the box refused the size and left the text as it was
    bool ApplyFontSize(float& size);
    void ApplyFontName(const QString& name);
    void ApplySizeText(const QString& text);
    int32_t InsertRtfBytes(const QByteArray& rtf, const QString& findText,
                           const std::function<void()>& alongside = {});
    int32_t twipsToPixels(int32_t twips, bool vertical = false) const;

    void onBoxChange();
    void onKeyDown(int& keyCode, int shift);
    void onKeyUp(int& keyCode, int shift);
    void onMouseDown(int button, int shift, int x, int y);
    void toggle(int which);

    RichTextEditor* q;
    // The context of every connection whose handler uses this state. It goes with the state,
    // before the control's widgets are deleted: a drop-down losing the focus as its editor
    // closes would otherwise call into freed state.
    QObject context;
    platform::richtext::RichTextBox* rtf = nullptr;
    EditorToolbar* toolbar = nullptr;
    QComboBox* cfName = nullptr;
    QComboBox* cfSize = nullptr;
    Ruler* ruler = nullptr;
    QStatusBar* status = nullptr;
    QLabel *insPanel = nullptr, *capsPanel = nullptr, *numPanel = nullptr;
    // The INS, CAPS and NUM panels from the box's typing mode and the keyboard's locks.
    void UpdateKeyPanels();

    bool showToolbar = false, showRuler = false, showStatusbar = false;
    bool measureInches = false;
    double twipsPerUnit = 0;
    int32_t leftMarginTwips = 0, rightMarginTwips = 0, topMarginTwips = 0, bottomMarginTwips = 0;
    int32_t screenTwipsPerPixelX = 15, screenTwipsPerPixelY = 15;
    bool noPrinter = false;
    bool changed = false;
    QString lastFileError;
    QString lastReadDamage;
    QString lastReadNote;
    bool redraw = true;
    UndoSnapshot snapshot;
    bool toolsBusy = false;
    bool characterButtonsPending = false;
    int32_t wrapStart = 0, wrapLength = 0;
    int32_t handle = 0;

    // Printing and page setup.
    QPrinter* CurrentPrinter();
    PageMargins Margins() const;
    void FitTextWidthToPage();
    // The page the text is laid out on, for the RTF of a saved report.
    platform::richtext::RtfPage RtfPageLayout();
    std::shared_ptr<QPrinter> printer;
    bool printerChosen = false;
    PrintPageMetrics pageMetrics;
    QPointer<PageDlg> pageDlg;

    // Toolbar and its drop-down frames.
    void SetupToolbar();
    void HandleToolbarButton(int index);
    void OpenToolbarDropDown(int button, int shift, double x, double y);
    void HideDropDownFrames();
    void SetToolbarButtonState(std::optional<bool> state, const QString& key);
    void UpdateCharacterButtons();
    void UpdateOffsetButtons();
    void UpdateParagraphButtons();
    DropDownFrame* fontFrame = nullptr;
    DropDownFrame* sizeFrame = nullptr;
    ColourFrame* colFrame = nullptr;
    DropDownList* fName = nullptr;
    DropDownList* fSize = nullptr;
    bool hidingFrames = false;

    // Paragraph format.
    // The factor is set at the first re-read of the paragraph state; until then the unit decides.
    double IndentTwipsPerUnit() const {
        return twipsPerUnit > 0 ? twipsPerUnit : (measureInches ? 1440.0 : 567.0);
    }
    QPointer<ParaDlg> paraDlg;
};

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_RICH_TEXT_EDITOR_P_H
