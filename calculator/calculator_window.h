// calculator_window.h: the expression calculator window (form `KVCalc`), one class for both
// programs: the main program sends its saved results to a report, the calculator program to
// the clipboard, through the services each program hands it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "numeric/expression_evaluator.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace korvane::calculator {

// What differs between the programs, under the names the window calls.
struct CalculatorServices {
    std::function<void(QWidget* form, bool keepSize)> restorePlacement;
    std::function<void(QWidget* form)> savePlacement;
    std::function<void()> clearBusyCursor;
    std::function<void()> focusCurrentDocument;
    // Where the saved results go when the user agrees: a report or the clipboard.
    std::function<void(const QString& text)> sink;
    // Refreshes the decimal symbol; False (after its own message) when the settings do not fit.
    std::function<bool()> checkRegionalSettings;
    numeric::EvaluatorParameters evaluator;
};

inline constexpr int32_t kCalculatorHelpContext = 999;

class CalculatorWindow final : public QDialog {
    Q_OBJECT
public:
    explicit CalculatorWindow(CalculatorServices services, QWidget* parent = nullptr);
    ~CalculatorWindow() override;

    void Calculate();
    void Save();
    void Paste();
    void Delete();

    // The closing export: each saved entry "expression = result" and CR LF, then CR LF twice.
    QString ExportText() const;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void QueryUnload();

    CalculatorServices services_;
    QLineEdit* text1_;
    QLabel* solution_;
    QListWidget* list1_;
    QPushButton *command1_, *command3_, *command5_, *command6_, *help_, *command4_;
    bool unloaded_ = false;
    // The expression whose result the Result box shows; empty when it shows none.
    QString shownExpression_;
};

// The saved entry of a list row: the expression, a tab, the result text.
QString SavedEntry(const QString& expression, const QString& result);

}  // namespace korvane::calculator
