// scores_window.cpp: the Scores window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/scores_window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/window_centering.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"

namespace korvane::analyses::tables {

namespace dialogs = platform::dialogs;

namespace {
// Converts a rectangle of the twip layout to pixels, origin and size alike, so the constructor can
// keep its measures in twips.
QRect Twips(int left, int top, int width, int height) {
    return {dialogs::TwipsToPixels(left), dialogs::TwipsToPixels(top),
            dialogs::TwipsToPixels(width), dialogs::TwipsToPixels(height)};
}
}  // namespace

// Members are initialised in the order the class declares them; book_ must stay declared ahead of
// inp_, which takes it as its workbook.
ScoresWindow::ScoresWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      book_(new platform::grid::Workbook(this)),
      inp_(new platform::grid::GridWidget(book_, this)) {
    setObjectName(QStringLiteral("Scores"));
    setWindowTitle(QStringLiteral("Scores"));
    setFixedSize(dialogs::TwipsToPixels(5295), dialogs::TwipsToPixels(4080));
    inp_->setObjectName(QStringLiteral("inp"));
    inp_->setGeometry(Twips(180, 585, 4935, 3330));
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setGeometry(Twips(4140, 120, 975, 375));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setGeometry(Twips(2985, 120, 975, 375));
    connect(ok, &QPushButton::clicked, this, [this] {
        // A cell still being edited is committed first; otherwise its new text would be missing
        // when AskTableScores reads the workbook.
        inp_->commitEdit();
        tag_ = QStringLiteral("OK");
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        tag_ = QStringLiteral("Cancel");
        reject();
    });
}

ScoresWindow::~ScoresWindow() = default;

// Keys not handled here go on to QDialog, where Escape rejects the window. That leaves the tag
// empty, which AskTableScores treats like Cancel.
void ScoresWindow::keyPressEvent(QKeyEvent* e) {
    // Copy and paste reach the grid only while it has the focus.
    const bool inGrid = inp_->isAncestorOf(focusWidget()) || focusWidget() == inp_;
    if ((e->modifiers() & Qt::ControlModifier) && inGrid &&
        (e->key() == Qt::Key_C || e->key() == Qt::Key_V)) {
        if (e->key() == Qt::Key_C)
            inp_->copy();
        else
            inp_->paste();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The lengths of u and v fix how many grid rows are written and read back, so the caller sizes
// both and puts the starting scores in them.
bool AskTableScores(std::vector<double>& u, std::vector<double>& v, QWidget* owner,
                    const QString& rowHeading, const QString& columnHeading) {
    ScoresWindow window(owner ? owner : dialogs::MainWindow());
    platform::grid::Workbook& g = window.grid();
    if (!rowHeading.isEmpty()) g.setColumnHeading(1, rowHeading);
    if (!columnHeading.isEmpty()) g.setColumnHeading(2, columnHeading);
    // Grid rows count from 1 and the vectors from 0: u[0] goes to row 1.
    for (size_t i = 0; i < u.size(); ++i) g.setNumber(int32_t(i) + 1, 1, u[i]);
    for (size_t j = 0; j < v.size(); ++j) g.setNumber(int32_t(j) + 1, 2, v[j]);
    if (QWidget* parent = owner ? owner : dialogs::MainWindow())
        dialogs::CenterFormOnParent(&window, parent);
    // The caller may be in a busy state; the pointer is restored and waiting events are handled
    // before the window blocks.
    dialogs::ClearBusyCursor();
    QCoreApplication::processEvents();
    window.exec();
    // The tag decides, not the result of exec; the close box leaves it empty and so counts as a
    // cancel.
    if (window.Tag().compare(QStringLiteral("OK"), Qt::CaseInsensitive) != 0) return false;
    for (size_t i = 0; i < u.size(); ++i) u[i] = g.number(int32_t(i) + 1, 1);
    for (size_t j = 0; j < v.size(); ++j) v[j] = g.number(int32_t(j) + 1, 2);
    return true;
}

}  // namespace korvane::analyses::tables
