// box_whisker_options.cpp: the box-and-whisker options dialog and its use by the plot.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/box_whisker_options.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "graphics/graph_option_rules.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"

namespace korvane::graphics {

// Without a command's help context, F1 and Help open the page on box and whisker options.
BoxWhiskerOptionsForm::BoxWhiskerOptionsForm() : GraphOptionDialog(nullptr, 150200) {
    setWindowTitle(QStringLiteral("Box & whisker plotting options"));
    // With no close button in the title bar, the dialog ends through its buttons or through
    // reject(), which clicks Cancel.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    // Anything but OK counts as cancelled.
    SetTag(QStringLiteral("Cancel"));
    title = new QLineEdit(this);
    series = new SeriesLabelList(this);
    series->setFont(title->font());
    gatel = new QLineEdit(this);
    gater = new QLineEdit(this);
    msg = new QLabel(kRangeMessageStart, this);
    msg->setWordWrap(true);
    fences = new QCheckBox(
        QStringLiteral("Use fence values to define outliers for each data set individually."),
        this);
    const char* kinds[3] = {"Median, quartiles and range", "Mean, standard deviation and range",
                            "Mean, confidence interval and range"};
    for (size_t i = 0; i < 3; ++i) plot[i] = new QRadioButton(QString::fromLatin1(kinds[i]), this);
    // Radio buttons under one parent exclude each other, so checking the first here means one kind
    // is chosen from the start.
    plot[0]->setChecked(true);
    OK = new QPushButton(QStringLiteral("&OK"), this);
    OK->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    Help = new QPushButton(QStringLiteral("&Help"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Title:"), this), 0, 0);
    grid->addWidget(title, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Series labels:"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(series, 1, 1, 1, 3);
    grid->addWidget(
        new QLabel(QStringLiteral("Outlier gate values (limits for plotting whiskers):"), this), 2,
        0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Lower:"), this), 3, 0);
    grid->addWidget(gatel, 3, 1);
    grid->addWidget(msg, 3, 2, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Upper:"), this), 4, 0);
    grid->addWidget(gater, 4, 1);
    grid->addWidget(fences, 5, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Type of plot:"), this), 6, 0, Qt::AlignTop);
    auto* kindsLayout = new QVBoxLayout;
    for (QRadioButton* b : plot) kindsLayout->addWidget(b);
    grid->addLayout(kindsLayout, 6, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {OK, Cancel, Help}) buttons->addWidget(b);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);

    // Disabling the gates leaves their text in place, so unticking the box brings back what was
    // typed.
    connect(fences, &QCheckBox::toggled, this, [this](bool on) {
        gatel->setEnabled(!on);
        gater->setEnabled(!on);
    });
    // The empty string beside OK pairs with the empty Tag that ShowBoxWhiskerOptions takes as
    // acceptance. The callback commits a series label still being edited, which Labels() could
    // otherwise miss.
    ConnectOkCancelHelp(OK, QString(), Cancel, Help, [this] { series->CommitPendingEdit(); });
}

// Returns false to refuse OK, after showing the fault and putting the focus in the lower gate,
// whichever gate is at fault.
bool BoxWhiskerOptionsForm::AcceptOk() {
    // Fence values replace the typed gates, so only typed gates in use are checked.
    const QString fault =
        fences->isChecked() ? QString() : GateOrderFault(gatel->text(), gater->text());
    if (fault.isEmpty()) return true;
    platform::dialogs::ShowCenteredMessage(fault, platform::dialogs::kStyleOkExclamation,
                                           windowTitle(), std::nullopt, std::nullopt, this);
    gatel->setFocus();
    return false;
}

// Clicking the real buttons runs the same connected handlers as a user's click, including the gate
// check behind OK.
void BoxWhiskerOptionsForm::PressOk() { OK->click(); }
void BoxWhiskerOptionsForm::PressCancel() { Cancel->click(); }
// QDialog calls this for Escape; going through Cancel keeps one path for every way of cancelling.
void BoxWhiskerOptionsForm::reject() { Cancel->click(); }

// columnTitles goes in as the labels to edit and comes back edited. On a false return neither it
// nor choice has been changed.
bool ShowBoxWhiskerOptions(const QString& workbookCaption, QStringList& columnTitles,
                           double smallest, double largest, BoxWhiskerChoice& choice) {
    OwnedDialog<BoxWhiskerOptionsForm> form;
    BoxWhiskerOptionsForm& f = *form.get();
    f.SetHelpContextID(platform::help::CurrentHelpContext());
    f.title->setText(QStringLiteral("Box & whisker plot from ") + workbookCaption);
    f.series->SetLabels(columnTitles);
    f.msg->setText(BoxWhiskerRangeMessage(smallest, largest));
    platform::dialogs::CenterFormOnParent(&f, nullptr);
    ShowGraphDialog(f);
    // The form is tested before f is used, because f refers to the same object and would dangle if
    // the dialog had been destroyed while shown.
    if (!form || !f.Tag().isEmpty()) return false;
    choice.fences = f.fences->isChecked();
    // The gates are read even when fences is ticked, although AcceptOk has not checked their order
    // then, so look at choice.fences before relying on them.
    choice.lowerGate = ReadGateText(f.gatel->text());
    choice.upperGate = ReadGateText(f.gater->text());
    columnTitles = f.series->Labels();
    choice.title = f.title->text().trimmed();
    // Button index plus one, matching the values of BoxKind: plot[1], mean and standard deviation,
    // gives 2, and with neither later button checked the result is 1 for quartiles.
    choice.plotType = f.plot[2]->isChecked() ? 3 : f.plot[1]->isChecked() ? 2 : 1;
    return true;
}

}  // namespace korvane::graphics
