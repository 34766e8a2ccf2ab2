// calculator_window.cpp: the expression calculator window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calculator/calculator_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVariant>
#include <algorithm>

#include "calculator/form_font.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "platform/runtime/regional_symbols.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::calculator {

namespace dlg = platform::dialogs;
namespace rt = platform::runtime;

namespace {

// Evaluates a typed expression, shows the result and keeps a list of saved pairs that can be
// pasted back or exported when the window closes. Calculate records in shownExpression_ which text
// the Result box belongs to, and Save reads that to decide whether it must evaluate again. A saved
// row is one string split by a tab; the delegate, Paste and ExportText all rely on that tab.
// closeEvent and done both go through QueryUnload, which offers the export once and then calls the
// services, testing each callback before use.
int Px(double twips) { return dlg::TwipsToPixels(twips); }

void Beep() { QApplication::beep(); }

// The saved entries' one tab stop, at 185 dialog units (a quarter of the font's average
// character width each), so that the results form a second column.
class TabStopDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The style draws the row without its text, then the two halves of the text are drawn here,
    // because the standard item drawing has no column stop of its own.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString text = o.text;
        o.text.clear();
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        // The text was cleared from the option first; left in, the style would print the whole row
        // beneath the two columns.
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &o, w);
        // A substitute font wider than the designed one would push the column out of the
        // box: the stop stays within its first half.
        const int stop = std::min(o.fontMetrics.averageCharWidth() * 185 / 4, r.width() / 2);
        // The view uses the same painter for other rows, so the pen set here must not outlive this
        // one.
        painter->save();
        painter->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                         : QPalette::Text));
        const int tab = int(text.indexOf(u'\t'));
        const QString first = tab < 0 ? text : text.left(tab);
        // The right edge is pulled in to the stop, so a long expression is cut there and does not
        // run into the result. At an average width of 6 pixels the stop is 6 * 185 / 4 = 277, but
        // a text area 400 wide limits it to 200.
        painter->drawText(r.adjusted(0, 0, -(r.width() - stop), 0),
                          Qt::AlignLeft | Qt::AlignVCenter, first);
        if (tab >= 0)
            painter->drawText(r.adjusted(stop, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              text.mid(tab + 1));
        painter->restore();
    }
};

}  // namespace

// Readers split at the first tab: what stands before it is the expression, and the rest is the
// result even if it holds further tabs. The expression itself must therefore hold none.
QString SavedEntry(const QString& expression, const QString& result) {
    return expression + u'\t' + result;
}

// The child widgets have this window or the list as parent and are destroyed with it, which is why
// the destructor has nothing to do. Saved placement is not restored here.
CalculatorWindow::CalculatorWindow(CalculatorServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("KVCalc"));
    setWindowTitle(QStringLiteral("Korvane Calculator"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(false);
    // The edit line and the Result box set no font and inherit this one; the labels, the list and
    // the buttons take the plain font instead.
    setFont(FormFont(true));
    setFixedSize(Px(7875), Px(3810));
    setProperty("HelpContextID", kCalculatorHelpContext);
    platform::help::InstallHelpKey(this, kCalculatorHelpContext);
    const QFont plain = FormFont(false);

    auto* label3 = new QLabel(QStringLiteral("Expression to evaluate:"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    label3->setFont(plain);
    label3->setGeometry(Px(120), Px(120), Px(3000), Px(255));
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setToolTip(QStringLiteral(
        "Type an expression to evaluate here then press enter (press F1 for functions)"));
    text1_->setProperty("HelpContextID", kCalculatorHelpContext);
    text1_->setGeometry(Px(120), Px(390), Px(6270), Px(315));
    auto* label2 = new QLabel(QStringLiteral("Result:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setFont(plain);
    label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label2->setGeometry(Px(120), Px(810), Px(700), Px(315));
    solution_ = new QLabel(this);
    solution_->setObjectName(QStringLiteral("Solution"));
    solution_->setFrameShape(QFrame::Box);
    solution_->setToolTip(QStringLiteral("Click calculate to show result"));
    solution_->setGeometry(Px(900), Px(810), Px(5490), Px(315));
    auto* label1 = new QLabel(QStringLiteral("Saved expressions:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setFont(plain);
    label1->setGeometry(Px(120), Px(1230), Px(3000), Px(255));
    list1_ = new QListWidget(this);
    list1_->setObjectName(QStringLiteral("List1"));
    list1_->setFont(plain);
    list1_->setBackgroundRole(QPalette::Button);
    list1_->setToolTip(
        QStringLiteral("Click to select or double click to paste a saved expression"));
    list1_->setGeometry(Px(120), Px(1500), Px(6270), Px(2130));
    // There is nothing to select until Save adds the first row and enables the list; Delete
    // disables it again with the last row.
    list1_->setEnabled(false);
    // A view does not take ownership of its delegate, so the list is passed as parent to free it.
    list1_->setItemDelegate(new TabStopDelegate(list1_));
    // The filter watches for the list gaining focus, which is what enables Paste and Delete.
    list1_->installEventFilter(this);

    auto button = [&](const char* name, const char* caption, int top) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(plain);
        b->setGeometry(Px(6540), Px(top), Px(1215), Px(372));
        // Buttons in a QDialog are auto-default, so a focused one would take over the Enter key.
        // With this off, Enter in the edit line keeps meaning Calculate, the one default button.
        b->setAutoDefault(false);
        return b;
    };
    command1_ = button("Command1", "&Calculate", 390);
    command1_->setDefault(true);
    command3_ = button("Command3", "&Save", 870);
    command3_->setToolTip(QStringLiteral("Saves expression and result"));
    command5_ = button("Command5", "&Paste", 1350);
    command5_->setToolTip(QStringLiteral("Puts selected saved expression into current expression"));
    command5_->setEnabled(false);
    command6_ = button("Command6", "&Delete", 1830);
    command6_->setToolTip(QStringLiteral("Removes selected saved expression"));
    command6_->setEnabled(false);
    help_ = button("Help", "&Help", 2790);
    command4_ = button("Command4", "C&lose", 3270);

    connect(command1_, &QPushButton::clicked, this, [this] { Calculate(); });
    connect(command3_, &QPushButton::clicked, this, [this] { Save(); });
    connect(command5_, &QPushButton::clicked, this, [this] { Paste(); });
    connect(list1_, &QListWidget::itemDoubleClicked, this, [this] { Paste(); });
    connect(command6_, &QPushButton::clicked, this, [this] { Delete(); });
    connect(help_, &QPushButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, kCalculatorHelpContext); });
    // Placement is saved while the window is still shown; close() then leads through closeEvent to
    // QueryUnload.
    connect(command4_, &QPushButton::clicked, this, [this] {
        if (services_.savePlacement) services_.savePlacement(this);
        close();
    });
}

CalculatorWindow::~CalculatorWindow() = default;

// Forgets the shown expression first, so that both refusals below leave it empty and a later Save
// evaluates again.
void CalculatorWindow::Calculate() {
    shownExpression_.clear();
    QString text = text1_->text();
    // A program that supplies no check counts as having settings that fit.
    const bool regionalOk = !services_.checkRegionalSettings || services_.checkRegionalSettings();
    if (!regionalOk || text.isEmpty()) {
        solution_->setText(QStringLiteral(" Please enter an expression first"));
        Beep();
    } else if (const QString grouping = rt::GetDigitGroupingSymbol();
               !grouping.isEmpty() && rt::TextFind(text, grouping) >= 0) {
        // The cleaned text is put back but not evaluated, so the user sees the change before
        // confirming it: with a comma as the symbol, 1,234+1 becomes 1234+1 and waits for another
        // Enter.
        text.remove(grouping, Qt::CaseInsensitive);
        text1_->setText(text);
        solution_->setText(QStringLiteral(" Digit grouping symbols removed, try again"));
        Beep();
    } else {
        // MissingValue marks a failed evaluation; the evaluator's own reason is shown if it has
        // one, otherwise the word error.
        const double v = numeric::EvaluateExpression(text, services_.evaluator);
        if (v == rt::MissingValue) {
            const QString why = numeric::EvaluationFaultText();
            solution_->setText(why.isEmpty() ? QStringLiteral("error") : why);
        } else {
            solution_->setText(u' ' + rt::FormatGeneral(v));
        }
        // Set after a failure too, so Save can store the error text without evaluating the same
        // expression twice.
        shownExpression_ = text;
    }
    text1_->setFocus();
}

void CalculatorWindow::Save() {
    // The result shown for the expression as it stands is what is saved: working it out again
    // would give another value where it reads the last result (LR).
    if (shownExpression_.isEmpty() || shownExpression_ != text1_->text()) Calculate();
    // Calculate refuses only an empty box, so a box of blanks is caught here before it becomes a
    // row.
    if (text1_->text().trimmed().isEmpty()) {
        Beep();
    } else {
        list1_->addItem(SavedEntry(text1_->text(), solution_->text()));
        list1_->setEnabled(true);
    }
    text1_->setFocus();
}

// Inserts the saved expression at the caret and keeps what is already typed: with the caret after
// 2* a saved 3+4 gives 2*3+4.
void CalculatorWindow::Paste() {
    QListWidgetItem* item = list1_->currentItem();
    // The current item can exist without being selected, so both are tested before a row is used.
    if (item == nullptr || !item->isSelected()) {
        Beep();
        return;
    }
    const QString expression = item->text().section(u'\t', 0, 0);
    const int caret = text1_->cursorPosition();
    // insert() replaces selected text, so the selection is dropped first and the caret put back
    // where it stood.
    text1_->deselect();
    text1_->setCursorPosition(caret);
    text1_->insert(expression);
}

void CalculatorWindow::Delete() {
    QListWidgetItem* item = list1_->currentItem();
    if (item == nullptr || !item->isSelected()) {
        Beep();
        return;
    }
    // takeItem removes the row from the list and hands its ownership to the caller, so it is
    // deleted here.
    delete list1_->takeItem(list1_->row(item));
    if (list1_->count() == 0) {
        list1_->setEnabled(false);
        command5_->setEnabled(false);
        command6_->setEnabled(false);
    }
}

// A row of 2+3 with the result 5 becomes "2+3 = 5"; the trims drop the blank Calculate puts before
// a figure. An empty list still yields the two closing line ends.
QString CalculatorWindow::ExportText() const {
    QString text;
    for (int i = 0; i < list1_->count(); ++i) {
        const QString entry = list1_->item(i)->text();
        const QString expression = entry.section(u'\t', 0, 0).trimmed();
        const QString result = entry.section(u'\t', 1).trimmed();
        text += (expression + QStringLiteral(" = ") + result).trimmed() + QStringLiteral("\r\n");
    }
    return text + QStringLiteral("\r\n\r\n");
}

// A disabled list gets no focus, so the two buttons stay off while it is empty. The event is only
// observed and goes on to the base class.
bool CalculatorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list1_ && event->type() == QEvent::FocusIn) {
        command5_->setEnabled(true);
        command6_->setEnabled(true);
    }
    return QDialog::eventFilter(watched, event);
}

// Restores a window that becomes active while minimized, clearing that one flag and keeping its
// other states.
void CalculatorWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    QDialog::changeEvent(event);
}

// Closing can reach this from closeEvent and from done, so the flag lets the question and the
// services run once in the life of an instance.
void CalculatorWindow::QueryUnload() {
    if (unloaded_) return;
    unloaded_ = true;
    if (list1_->count() > 0) {
        // Tag "*" or no Tag at all makes the question say report, any other Tag clipboard. Only
        // the wording depends on it; the text goes to the sink either way.
        const QString word =
            property("Tag").toString() == QStringLiteral("*") || !property("Tag").isValid()
                ? QStringLiteral("report")
                : QStringLiteral("clipboard");
        const int32_t answer =
            dlg::ShowCenteredMessage(QStringLiteral("Copy saved results to ") + word + u'?', 36,
                                     windowTitle(), std::nullopt, kCalculatorHelpContext, this);
        if (answer == dlg::kResultYes && services_.sink) services_.sink(ExportText());
    }
    hide();
    if (services_.savePlacement) services_.savePlacement(this);
    if (services_.focusCurrentDocument) services_.focusCurrentDocument();
    if (services_.clearBusyCursor) services_.clearBusyCursor();
}

// The answer to the question cannot keep the window open: the event is accepted in either case.
void CalculatorWindow::closeEvent(QCloseEvent* event) {
    QueryUnload();
    event->accept();
    QDialog::closeEvent(event);
}

// Escape in a QDialog arrives here through reject and not as a close event, so the unload steps
// must be started from here as well.
void CalculatorWindow::done(int result) {
    QueryUnload();
    QDialog::done(result);
}

}  // namespace korvane::calculator
