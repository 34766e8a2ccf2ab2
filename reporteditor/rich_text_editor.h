// rich_text_editor.h: the report editor control: toolbar, ruler, status bar and the rich-text
// box, with the members and events its host calls and receives.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_RICH_TEXT_EDITOR_H
#define KORVANE_REPORTEDITOR_RICH_TEXT_EDITOR_H

#include <QVariantMap>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "reporteditor/korvane_ed_export.h"

class QPrinter;

namespace korvane::platform::richtext {
class RichTextBox;
struct RtfPicture;
}  // namespace korvane::platform::richtext

namespace korvane::reporteditor {

class RichTextEditorPrivate;

// Members keep the names and argument forms of the control's interface: Long results, 16-bit
// Booleans as bool, by-reference arguments as references. Failures are silent except in the
// Long results of the file and insertion members. Positions are zero-based.
class KORVANE_ED_EXPORT RichTextEditor : public QWidget {
    Q_OBJECT
public:
    explicit RichTextEditor(QWidget* parent = nullptr);
    ~RichTextEditor() override;

    // The control's stored properties ("Toolbar", "Ruler", "Statusbar", "Inches" and the four
    // margins in twips).
    void ReadProperties(const QVariantMap& bag);
    void WriteProperties(QVariantMap& bag) const;

    // Bars, unit and margins.
    bool MeasureInches() const;
    void setMeasureInches(bool& inches);
    bool Toolbar() const;
    void setToolbar(bool show);
    bool Ruler() const;
    void setRuler(bool show);
    bool Statusbar() const;
    void setStatusbar(bool show);
    float LeftMargin() const;
    void setLeftMargin(float value);
    float RightMargin() const;
    void setRightMargin(float value);
    float TopMargin() const;
    void setTopMargin(float value);
    float BottomMargin() const;
    void setBottomMargin(float value);
    platform::richtext::RichTextBox* RTFObj() const;

    // The document.
    bool Changed() const;
    void setChanged(bool& changed);
    void Clear();
    void CursorEnd();
    void CursorStart();
    int32_t hWnd() const;
    int32_t OpenFileText(QString& fileName);
    QString PreviousField(const QString& prefix, QString& suffix, bool& rtfCode);
    void Refresh();
    QString RTFString();
    void SelectText(int32_t& start, int32_t& finish);
    bool Redraw() const;
    void setRedraw(bool redraw);
    void Copy();
    void Cut();
    void Delete();
    int32_t InsertPictureFile(QString& fileName, QString& findText);
    int32_t InsertFileRTF(QString& fileName, QString& findText);
    int32_t OpenFileRTF(QString& fileName);
    void Paste();
    // A picture with no bytes stands for an empty picture object.
    int32_t InsertPictureObject(const platform::richtext::RtfPicture& picture, QString& findText);
    int32_t InsertStringHidden(QString& txth, QString& lf);
    int32_t InsertStringText(QString& txt, QString& findText);
    int32_t InsertStringRTF(QString& richtext, QString& findText);
    // As InsertStringRTF, with alongside run once the text is in, in the same edit of the
    // document: where it changes what was inserted (fits its tables), the report is laid out
    // once for both, not once as read and again as changed. A refused read is not followed.
    int32_t InsertStringRTF(QString& richtext, QString& findText,
                            const std::function<void()>& alongside);
    int32_t SaveFileRTF(QString& fileName);
    // The system's reason for the last failed SaveFileRTF ("No space left on device"), empty
    // after a save that worked; or why the last OpenFileRTF or InsertFileRTF refused the
    // document it read.
    QString LastFileError() const;
    // What of the file the last OpenFileRTF opened was damaged (it ends early, its groups are
    // nested too deep), for the user; the document holds what could be read. Empty when none.
    QString LastReadDamage() const;
    // What the user should know of the file the last OpenFileRTF read whole (the lines of a
    // plain text whose bytes are not UTF-8). Empty when none.
    QString LastReadNote() const;
    QString TextString();
    void Undo();

    // Character formatting.
    void SetFont(QString fontName, float fontSize);
    void ShowFontDialog();

    // Used by the toolbar: formats given to an empty selection land on the caret.
    void WrapEmptySelection(bool& begin);
    void SetScriptOffset(bool pressed, int16_t factor);

    // Paragraph format: indents in the control's unit (a negative value leaves that indent
    // alone; hanging is relative to the first line), and the paragraph dialog.
    void SetIndents(float left, float right, float hanging);
    void ShowParagraphDialog();

    // Find and replace: one search run, returning when its dialog is dismissed.
    void ShowSearchDialog();

    // Printing and page setup. The printer is injectable; nullptr stands for no printer. Until
    // one is set, the system's default printer is used, or none when there is none.
    void NoPrinterMsg();
    Q_INVOKABLE void ShowPrintDialog();
    Q_INVOKABLE void ShowPrintSetupDialog();
    // Runs until the preview window is closed.
    Q_INVOKABLE void ShowPrintPreview();
    void ShowPageDialog();
    void SetPrinter(std::shared_ptr<QPrinter> printer);
    QPrinter* Printer();

    // The control with this window handle, or nullptr.
    static RichTextEditor* FromHandle(int32_t handle);

signals:
    void Change();
    void Click();
    void DblClick();
    void RClick();
    void ToolbarClick(const QString& keyName);
    // A stored property changed; the host writes the bag again.
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class RichTextEditorPrivate;
    std::unique_ptr<RichTextEditorPrivate> d;
};

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_RICH_TEXT_EDITOR_H
