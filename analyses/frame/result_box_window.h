// result_box_window.h: the frame of a window whose results collect in a result box: the box
// "Out" with its context menu and clipboard keys, the Calculate, Help, Close and Clear Results
// buttons, the first-activation hook and the close question that offers to copy the results
// to a report. The sample-size form, the counts calculator and the analysis-of-variance and
// regression windows are built on it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QMenu;
class QPushButton;

namespace korvane::platform::richtext {
class RichTextBox;
}

namespace korvane::analyses {

class ResultBoxWindow : public QDialog {
    Q_OBJECT
public:
    // clearButtonName: the object name of the Clear Results button, whose "Tag" property the
    // launcher sets to the sub-item.
    ResultBoxWindow(const QString& formName, const QString& clearButtonName);
    ~ResultBoxWindow() override;

    platform::richtext::RichTextBox* Out() const { return out_; }
    QPushButton* CalcButton() const { return calc_; }
    QPushButton* HelpButton() const { return help_; }
    QPushButton* CloseButton() const { return close_; }
    QPushButton* ClearButton() const { return clear_; }

    // The launcher's words, read at the first activation.
    QString Tag() const;
    int32_t HelpContextID() const;
    void SetHelpContextID(int32_t context);
    int32_t SubItem() const;

    // Busy pointer, the method, pointer back, focus to the result box.
    void Calculate();
    // Runs the first-activation set-up once; showing the window runs it too.
    void Activate();

    // Escape and the close box ask the close question as Close does.
    void reject() override;
    void setVisible(bool visible) override;

protected:
    // The chosen method; the frame wraps it in the busy pointer.
    virtual void RunCalculation() = 0;
    // Once per opening, before the window is first seen.
    virtual void FirstActivation() = 0;

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The button row and the result box, placed from the top edge given.
    void PlaceResultBox(int top, int clearTop);

private:
    void BuildContextMenu();
    bool ResultBoxKey(QKeyEvent* key);
    void Unload();

    platform::richtext::RichTextBox* out_ = nullptr;
    QPushButton* calc_ = nullptr;
    QPushButton* help_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* clear_ = nullptr;
    QMenu* popup_ = nullptr;
    bool activated_ = false;
    // While the close question runs the window keeps its modal loop: hiding and showing then
    // change nothing, so a cancelled report choice returns to the open window.
    bool questionRunning_ = false;
};

}  // namespace korvane::analyses
