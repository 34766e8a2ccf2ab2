// histogram_bin_dialog.h: the "Histogram Bin Setup" dialog: the automatic proposal of the
// bins, automatic mid-points for a chosen number of bins, typed bins, and their preview.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/graph_option_dialog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korvane::graphics {

class HistogramBinForm final : public GraphOptionDialog {
    Q_OBJECT
public:
    HistogramBinForm();

    QLabel* DataMax;
    QLabel* DataMin;
    QLineEdit* Bins;
    QLineEdit* MidMin;
    QLineEdit* MidInt;
    QPushButton* ResetFull;     // "&Auto Bins"
    QPushButton* ResetPartial;  // "&Auto Mid-pts"
    QPushButton* Manual;        // "&Manual Reset"
    QPlainTextEdit* List1;      // the preview, tab-separated columns
    QPushButton* btn_ok;
    QPushButton* btn_cancel;
    QPushButton* btn_help;

    // The data values, in any order, and the data range the proposal works on (the range is
    // the caller's, widened in place when all values are equal). The values are read where
    // they lie: they stay while the dialog is up.
    void SetData(std::span<const double> values, double* min, double* max);
    // Histogram.Reset: the proposal into the three boxes and the preview.
    void Reset(bool full);
    QStringList Preview() const;

    void PressOk() override;
    void PressCancel() override;
    // The close box and Escape answer as Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool AcceptOk() override;

private:
    // False, after telling the user, when the typed interval is refused.
    bool IntervalAccepted();
    void setPreview(const QStringList& lines);
    std::span<const double> values_;
    double* min_ = nullptr;
    double* max_ = nullptr;
    double ownMin_ = 0;
    double ownMax_ = 0;
};

// The histogram command's use of the dialog. values: those Reset reads, in any order (see
// HistogramDataValues); min and max: the data range (AxisScale's XDataMin and XDataMax). After
// OK: True with bins, interval and minMid read from the three boxes as they stand.
bool ShowHistogramBinSetup(std::span<const double> values, double& min, double& max, int32_t& bins,
                           double& interval, double& minMid);

}  // namespace korvane::graphics
