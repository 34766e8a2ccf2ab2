// scale_limits_dialog.cpp: the scale limits dialog and RequestScaleLimits.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/scale_limits_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "graphics/graph_option_rules.h"
#include "graphics/graph_settings.h"
#include "graphics/graph_state.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::graphics {
namespace {

namespace dlg = platform::dialogs;
using platform::runtime::MissingValue;

// The fixed size leaves room for four columns of 70 and three rows of 18, twelve labels in view,
// with 8 pixels to spare each way.
QListWidget* PreviewList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    // Four columns of labels, filled across.
    list->setFlow(QListView::LeftToRight);
    // Without wrapping, the left-to-right flow would put all the labels in a single row.
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setGridSize(QSize(70, 18));
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFixedSize(4 * 70 + 8, 3 * 18 + 8);
    return list;
}

QStringList Items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Enabling does more than grey out a section: limitsAccepted reads the state of the upper box to
// decide whether the axis was asked about.
void SetSectionEnabled(std::initializer_list<QWidget*> widgets, bool on) {
    for (QWidget* w : widgets) w->setEnabled(on);
}

}  // namespace

// Without a command's help context, F1 and Help open the page on scale limits.
ScaleForm::ScaleForm() : GraphOptionDialog(nullptr, 15210) {
    setWindowTitle(QStringLiteral("Scale Limits"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    ScalAgain = new QCheckBox(QStringLiteral("Request scale limits for each graph"), this);
    Calc = new QPushButton(QStringLiteral("&OK"), this);
    Calc->setDefault(true);
    Label1 = new QLabel(QStringLiteral("Y (vertical) axis:"), this);
    Label2 = new QLabel(QStringLiteral("Upper limit:"), this);
    Text1 = new QLineEdit(this);
    Label3 = new QLabel(QStringLiteral("Lower limit:"), this);
    Text2 = new QLineEdit(this);
    Label7 = new QLabel(QStringLiteral("Resulting scale:"), this);
    List2 = PreviewList(this);
    Label4 = new QLabel(QStringLiteral("X (horizontal) axis:"), this);
    Label5 = new QLabel(QStringLiteral("Upper limit:"), this);
    Text3 = new QLineEdit(this);
    Label6 = new QLabel(QStringLiteral("Lower limit:"), this);
    Text4 = new QLineEdit(this);
    Label8 = new QLabel(QStringLiteral("Resulting scale:"), this);
    List1 = PreviewList(this);

    auto* grid = new QGridLayout;
    // A section fills four grid rows from the given one: heading, upper limit, lower limit,
    // preview. Y therefore takes rows 0 to 3, the dividing line row 4 and X rows 5 to 8; a row
    // added to a section must move the later ones.
    auto section = [grid](int row, QLabel* head, QLabel* l1, QLineEdit* t1, QLabel* l2,
                          QLineEdit* t2, QLabel* l3, QListWidget* list) {
        grid->addWidget(head, row, 0, 1, 2);
        grid->addWidget(l1, row + 1, 0);
        grid->addWidget(t1, row + 1, 1);
        grid->addWidget(l2, row + 2, 0);
        grid->addWidget(t2, row + 2, 1);
        grid->addWidget(l3, row + 3, 0, Qt::AlignTop);
        grid->addWidget(list, row + 3, 1);
    };
    section(0, Label1, Label2, Text1, Label3, Text2, Label7, List2);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    grid->addWidget(line, 4, 0, 1, 2);
    section(5, Label4, Label5, Text3, Label6, Text4, Label8, List1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addWidget(ScalAgain);
    outer->addWidget(Calc, 0, Qt::AlignRight);
    // The layout fixes the dialog at its size hint, so the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // The tag is set only once the limits pass, and RequestScaleLimits takes it as the sign of OK.
    // The form is hidden, not destroyed, because the text boxes are read after the dialog has
    // ended.
    connect(Calc, &QPushButton::clicked, this, [this] {
        if (!limitsAccepted()) return;
        SetTag(QStringLiteral("x"));
        hide();
    });
    // The signal is clicked rather than toggled, so the setChecked call in RequestScaleLimits does
    // not count as a change. The option itself changes at once, even if the form is then
    // cancelled.
    connect(ScalAgain, &QCheckBox::clicked, this, [this](bool checked) {
        Graph().Options.RequestScales = checked;
        changed_ = true;
    });
    // textChanged also fires when the program sets a text, so filling the boxes in
    // RequestScaleLimits draws the first preview without a separate call.
    connect(Text1, &QLineEdit::textChanged, this, [this] { preview(Text1, Text2, List2); });
    connect(Text2, &QLineEdit::textChanged, this, [this] { preview(Text1, Text2, List2); });
    connect(Text3, &QLineEdit::textChanged, this, [this] { preview(Text3, Text4, List1); });
    connect(Text4, &QLineEdit::textChanged, this, [this] { preview(Text3, Text4, List1); });
}

QStringList ScaleForm::PreviewY() const { return Items(List2); }
QStringList ScaleForm::PreviewX() const { return Items(List1); }

// Going through the button runs the same check as a mouse click, so refused limits keep the form
// up here too.
void ScaleForm::PressOk() { Calc->click(); }
// Closing sets no tag, so the caller's limits stay as they were.
void ScaleForm::PressCancel() { close(); }

// Y is checked before X, and the first fault ends the check, so the user sees one message at a
// time. The limits are compared after RoundTo14Places, and equality is refused: an upper and a
// lower limit of 5 do not pass, nor do two that round to the same number.
bool ScaleForm::limitsAccepted() {
    struct Axis {
        const char* name;
        QLineEdit* upper;
        QLineEdit* lower;
    };
    const Axis axes[] = {{"Y", Text1, Text2}, {"X", Text3, Text4}};
    for (const Axis& a : axes) {
        // An axis the graph does not ask about is not read back.
        if (!a.upper->isEnabled()) continue;
        const QString axis = QString::fromLatin1(a.name);
        QLineEdit* wrong = nullptr;
        QString message;
        const double upper = platform::runtime::ParseDoubleOrMissing(a.upper->text());
        const double lower = platform::runtime::ParseDoubleOrMissing(a.lower->text());
        // Both missing tests come before the comparison, so the MissingValue marker is never
        // compared as if it were a limit.
        if (upper == MissingValue) {
            wrong = a.upper;
            message = QStringLiteral("The upper limit of the %1 axis must be a number.").arg(axis);
        } else if (lower == MissingValue) {
            wrong = a.lower;
            message = QStringLiteral("The lower limit of the %1 axis must be a number.").arg(axis);
        } else if (!(platform::runtime::RoundTo14Places(upper) >
                     platform::runtime::RoundTo14Places(lower))) {
            // When the limits are in the wrong order either could be the mistake; the upper box is
            // the one that gets the focus.
            wrong = a.upper;
            message =
                QStringLiteral("The upper limit of the %1 axis must be above its lower limit.")
                    .arg(axis);
        } else if (!ScaleRangeDrawable(platform::runtime::ParseNumberInput(a.lower->text()),
                                       platform::runtime::ParseNumberInput(a.upper->text()))) {
            wrong = a.upper;
            message = QStringLiteral(
                          "The limits of the %1 axis are too far apart for a scale: their "
                          "difference must be a finite number.")
                          .arg(axis);
        }
        // A null pointer means that no test failed for this axis, and the loop goes on to the
        // next.
        if (!wrong) continue;
        dlg::ShowCenteredMessage(message, dlg::kStyleOkExclamation, windowTitle(), std::nullopt,
                                 std::nullopt, this);
        // Focus and selection follow the message, so that the next typing replaces the refused
        // entry.
        wrong->setFocus();
        wrong->selectAll();
        return false;
    }
    return true;
}

// This runs at each change of text, so either entry may be empty or half typed. The list is
// cleared first so that old labels do not stay beside the new ones. ScalePreviewLabels takes the
// lower limit first, the reverse of the order here.
void ScaleForm::preview(QLineEdit* upper, QLineEdit* lower, QListWidget* list) {
    list->clear();
    list->addItems(ScalePreviewLabels(lower->text(), upper->text()));
}

// The four references are written only in the branch for OK near the end; every other way out
// leaves the caller's limits unchanged.
void RequestScaleLimits(double& xMin, double& xMax, double& yMin, double& yMax, bool askX,
                        bool askY) {
    namespace rt = platform::runtime;
    // Pending events are handled before the option is read, so a change made by one of them still
    // counts.
    QCoreApplication::processEvents();
    if (!Graph().Options.RequestScales) return;
    OwnedDialog<ScaleForm> form;
    ScaleForm& f = *form.get();
    dlg::CenterFormOnParent(&f, nullptr);
    // The form opens only while the option is on, so the box starts checked.
    f.ScalAgain->setChecked(true);
    SetSectionEnabled({f.Label1, f.Label2, f.Label3, f.Text1, f.Text2, f.List2, f.Label7}, askY);
    // The boxes of an axis that is not asked about are left empty; being disabled, they are
    // skipped by limitsAccepted.
    f.Text1->setText(askY ? rt::CStr(yMax) : QString());
    f.Text2->setText(askY ? rt::CStr(yMin) : QString());
    SetSectionEnabled({f.Label4, f.Label5, f.Label6, f.Text3, f.Text4, f.List1, f.Label8}, askX);
    f.Text3->setText(askX ? rt::CStr(xMax) : QString());
    f.Text4->setText(askX ? rt::CStr(xMin) : QString());
    dlg::ClearBusyCursor();
    QCoreApplication::processEvents();
    ShowGraphDialog(f);
    // The form may be gone when the dialog ends, and f would then refer to a destroyed object.
    // This test must stay ahead of each later use of f.
    if (!form) return;
    if (f.Tag() == QStringLiteral("x")) {
        if (askY) {
            // ParseNumberInput is also what limitsAccepted used for its range test, so the numbers
            // stored are the ones found drawable.
            yMax = rt::ParseNumberInput(f.Text1->text());
            yMin = rt::ParseNumberInput(f.Text2->text());
        }
        if (askX) {
            xMax = rt::ParseNumberInput(f.Text3->text());
            xMin = rt::ParseNumberInput(f.Text4->text());
        }
    }
    // Unload: busy again for the graph that follows; a clicked option is stored now.
    dlg::SetBusyCursor();
    // This stands outside the test for OK because the check box has already changed the option,
    // even when the limits were cancelled.
    if (f.Changed()) CallSaveSettings();
    QCoreApplication::processEvents();
}

}  // namespace korvane::graphics
