// distribution_window.cpp: the probability distribution window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calculator/distribution_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>
#include <algorithm>

#include "calculator/form_font.h"
#include "launch/window_services.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/number_format.h"
#include "platform/runtime/regional_symbols.h"
#include "platform/runtime/vb_conversions.h"
#include "report/report_form.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "reporteditor/rich_text_editor.h"
#include "shell/services/busy_state.h"
#include "shell/services/window_placement.h"

namespace korvane::calculator {

namespace dlg = platform::dialogs;
namespace rt = platform::runtime;

namespace {

int Px(double twips) { return dlg::TwipsToPixels(twips); }

constexpr int kLabelWidth = 2950;  // from the labels' left edge to the window's

const char* const kOptionCaptions[kDistributionCount] = {
    "&Normal",   "Student's &t", "&F (variance ratio)", "Ch&i-square",     "Studentized range &Q",
    "&Binomial", "&Poisson",     "&Kendall's tau",      "Spearman's &rho", "Non-c&entral t"};

double ClampProbability(double p) { return std::clamp(p, 0.0, 1.0); }

}  // namespace

DistributionWindow::DistributionWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("pdf"));
    setWindowTitle(QStringLiteral("Probability Distributions"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(FormFont(true));
    setFixedSize(Px(7905), Px(3540));
    const QFont plain = FormFont(false);

    auto* frame = new QGroupBox(QStringLiteral("Distributions"), this);
    frame->setObjectName(QStringLiteral("Test_Dist"));
    frame->setFont(plain);
    frame->setGeometry(Px(120), Px(72), Px(2052), Px(3336));
    for (int i = 0; i < kDistributionCount; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(kOptionCaptions[i]), frame);
        b->setObjectName(QStringLiteral("Test_%1").arg(i));
        b->setFont(plain);
        b->setProperty("HelpContextID", 5101 + i);
        const int top = i < 8 ? 300 + 300 * i : (i == 8 ? 2688 : 2964);
        // The studentized range's caption needs a little more than the designed width.
        const int width = i == 9 ? 1680 : (i == 4 ? 1900 : 1875);
        b->setGeometry(Px(120), Px(top), Px(width), Px(i == 9 ? 252 : 255));
        connect(b, &QRadioButton::clicked, this, [this, i] { Layout(i); });
        test_[size_t(i)] = b;
    }

    auto field = [&](const char* name, int left, int top, int height) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setFont(plain);
        e->setGeometry(Px(left), Px(top), Px(2400), Px(height));
        e->installEventFilter(this);
        return e;
    };
    auto label = [&](const char* name, int top, const QString& text = QString()) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(plain);
        l->setWordWrap(true);
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->move(Px(4875), Px(top));
        l->setFixedWidth(Px(kLabelWidth));
        return l;
    };
    edpdf_ = field("edpdf", 2352, 828, 285);
    lbpdf_ = label("lbpdf", 840);
    eddf_ = field("eddf", 2352, 1248, 288);
    lbdf_ = label("lbdf", 1260, QStringLiteral("Degrees of freedom"));
    eddf2_ = field("eddf2", 2352, 1668, 288);
    lbdf2_ = label("lbdf2", 1680);
    edlp_ = field("edlp", 2352, 2268, 288);
    lblp_ = label("lblp", 2280, QStringLiteral("Lower tail P"));
    edup_ = field("edup", 2352, 2688, 288);
    lbup_ = label("lbup", 2700, QStringLiteral("Upper tail P"));
    ed2p_ = field("ed2p", 2355, 3108, 288);
    lb2p_ = label("lb2p", 3120, QStringLiteral("Two tailed P"));

    auto button = [&](const char* name, const char* caption, int left, int top) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(plain);
        b->setAutoDefault(false);
        b->setGeometry(Px(left), Px(top), Px(1020), Px(372));
        return b;
    };
    calc_ = button("Calc", "&Calculate", 3360, 75);
    save_ = button("Save", "&Save", 4500, 75);
    help_ = button("btHelp", "&Help", 5640, 75);
    close_ = button("btsavepdf", "Cl&ose", 6765, 75);
    ucl_ = button("btn_ucl", "&Upper CL", 6780, 1410);
    lcl_ = button("btn_lcl", "&Lower CL", 6780, 1845);
    comboCl_ = new QComboBox(this);
    comboCl_->setObjectName(QStringLiteral("combo_cl"));
    comboCl_->setFont(plain);
    comboCl_->setEditable(true);
    comboCl_->addItems({QStringLiteral("95"), QStringLiteral("99"), QStringLiteral("90"),
                        QStringLiteral("85"), QStringLiteral("80"), QStringLiteral("75")});
    comboCl_->setGeometry(Px(5910), Px(1635), Px(615), Px(315));
    labelCl_ = new QLabel(QStringLiteral("%"), this);
    labelCl_->setObjectName(QStringLiteral("label_cl"));
    labelCl_->setFont(plain);
    labelCl_->move(Px(6570), Px(1695));
    labelCl_->adjustSize();

    connect(calc_, &QPushButton::clicked, this, [this] { Calculate(); });
    connect(save_, &QPushButton::clicked, this, [this] { SaveLine(); });
    connect(help_, &QPushButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, property("HelpContextID").toInt()); });
    connect(close_, &QPushButton::clicked, this, [this] { close(); });
    connect(lcl_, &QPushButton::clicked, this, [this] { ConfidenceLimit(true); });
    connect(ucl_, &QPushButton::clicked, this, [this] { ConfidenceLimit(false); });

    QWidget* order[] = {edpdf_, eddf_, eddf2_, edlp_, edup_, ed2p_, calc_, save_, help_, close_};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    QWidget* last = close_;
    for (QRadioButton* b : test_) {
        setTabOrder(last, b);
        last = b;
    }
    setTabOrder(last, comboCl_);
    setTabOrder(comboCl_, lcl_);
    setTabOrder(lcl_, ucl_);
}

DistributionWindow::~DistributionWindow() {
    // A window dropped without being closed still hands its log on.
    if (!unloaded_ && !resultsLog_.isEmpty()) QueryUnload();
}

int DistributionWindow::DistributionIndex() const {
    for (int i = 0; i < kDistributionCount; ++i)
        if (test_[size_t(i)]->isChecked()) return i;
    return -1;
}

QString DistributionWindow::LabelTag() const { return lbpdf_->property("Tag").toString(); }

// A window that has drawn itself is ready for the user, whatever busy pointer opened it.
void DistributionWindow::paintEvent(QPaintEvent* event) {
    shell::ClearBusyCursor();
    QDialog::paintEvent(event);
}

void DistributionWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    const int index =
        std::clamp(rt::CLng(property("Tag").toString()).value_or(0), 0, kDistributionCount - 1);
    Layout(index);
    test_[size_t(index)]->setChecked(true);
    suppressExitRecalc_ = true;
}

void DistributionWindow::Layout(int index) {
    const DistributionRow& row = DistributionTable()[size_t(index)];
    lbpdf_->setProperty("Tag", QString());
    for (QLineEdit* e : {edpdf_, eddf_, eddf2_, edlp_, edup_, ed2p_}) e->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{labelCl_, comboCl_, ucl_, lcl_})
        w->setVisible(false);
    lbdf_->setText(QStringLiteral("Degrees of freedom"));
    lblp_->setText(QStringLiteral("Lower tail P"));
    lbup_->setText(QStringLiteral("Upper tail P"));
    lb2p_->setText(QStringLiteral("Two tailed P"));
    eddf2_->setVisible(false);
    lbdf2_->setVisible(false);
    lbpdf_->setVisible(true);
    edpdf_->setVisible(true);

    setWindowTitle(QString::fromUtf8(row.caption) + QStringLiteral(" distribution"));
    const bool hasValue = row.valueLabel != nullptr;
    lbpdf_->setVisible(hasValue);
    edpdf_->setVisible(hasValue);
    if (hasValue) lbpdf_->setText(QString::fromUtf8(row.valueLabel));
    eddf_->setVisible(row.dfLabel != nullptr);
    lbdf_->setVisible(row.dfLabel != nullptr);
    if (row.dfLabel) lbdf_->setText(QString::fromUtf8(row.dfLabel));
    eddf2_->setVisible(row.df2Label != nullptr);
    lbdf2_->setVisible(row.df2Label != nullptr);
    if (row.df2Label) lbdf2_->setText(QString::fromUtf8(row.df2Label));
    edlp_->setVisible(row.lowerShown);
    lblp_->setVisible(row.lowerShown);
    ed2p_->setVisible(row.twoSidedShown);
    lb2p_->setVisible(row.twoSidedShown);
    if (row.lowerLabel) lblp_->setText(QString::fromUtf8(row.lowerLabel));
    if (row.upperLabel) lbup_->setText(QString::fromUtf8(row.upperLabel));
    const QString tag = QString::fromLatin1(row.tag);
    if (tag == QStringLiteral("b") || tag == QStringLiteral("p")) lb2p_->clear();
    lbpdf_->setProperty("Tag", tag);
    pFieldsEnabled_ = row.probabilityFieldsEnabled;
    if (tag == QStringLiteral("b"))
        edpdf_->setText(QStringLiteral(".5").replace(u'.', rt::DecimalSymbol()));
    for (QWidget* w : std::initializer_list<QWidget*>{labelCl_, comboCl_, ucl_, lcl_})
        w->setVisible(row.confidenceControls);
    for (QLineEdit* e : {edlp_, edup_, ed2p_}) e->setEnabled(pFieldsEnabled_);
    if (tag == QStringLiteral("p")) edlp_->setEnabled(false);
    for (QLabel* l : {lbpdf_, lbdf_, lbdf2_, lblp_, lbup_, lb2p_}) l->adjustSize();
    setProperty("HelpContextID", test_[size_t(index)]->property("HelpContextID"));
}

DistributionFields DistributionWindow::ReadFields() const {
    DistributionFields f;
    f.edpdf = edpdf_->text();
    f.eddf = eddf_->text();
    f.eddf2 = eddf2_->text();
    f.edlp = edlp_->text();
    f.edup = edup_->text();
    f.ed2p = ed2p_->text();
    f.lblp = lblp_->text();
    f.lbup = lbup_->text();
    f.lb2p = lb2p_->text();
    return f;
}

void DistributionWindow::WriteFields(const DistributionFields& f) {
    auto put = [](QLineEdit* e, const QString& t) {
        if (e->text() != t) e->setText(t);
    };
    put(edpdf_, f.edpdf);
    put(eddf_, f.eddf);
    put(eddf2_, f.eddf2);
    put(edlp_, f.edlp);
    put(edup_, f.edup);
    put(ed2p_, f.ed2p);
    lblp_->setText(f.lblp);
    lbup_->setText(f.lbup);
    lb2p_->setText(f.lb2p);
    for (QLabel* l : {lblp_, lbup_, lb2p_}) l->adjustSize();
}

void DistributionWindow::RunForward() {
    shell::SetBusyCursor();
    const int index = DistributionIndex();
    if (index >= 0) {
        DistributionFields f = ReadFields();
        lastResultLine_ = ComputeTailProbabilities(index, f);
        WriteFields(f);
    }
    shell::ClearBusyCursor();
    suppressExitRecalc_ = false;
}

void DistributionWindow::RunInverse(double P, ProbabilityField field) {
    shell::SetBusyCursor();
    const int index = DistributionIndex();
    if (index >= 0) {
        DistributionFields f = ReadFields();
        InverseServices services;
        services.confirmLongPoissonSearch = [this] {
            shell::ClearBusyCursor();
            const int32_t answer = dlg::ShowCenteredMessage(
                QStringLiteral("This calculation can take a long time with large numbers.\r\n"
                               "\r\nDo you wish to continue?"),
                16676, QStringLiteral("Korvane Poisson Inverse"), std::nullopt, std::nullopt, this);
            if (answer != dlg::kResultYes) return false;
            shell::SetBusyCursor();
            return true;
        };
        const QString line = ComputeInverse(index, P, field, f, services);
        WriteFields(f);
        if (DistributionTable()[size_t(index)].inverse != nullptr) lastResultLine_ = line;
    }
    shell::ClearBusyCursor();
    suppressExitRecalc_ = false;
}

void DistributionWindow::DoubleClick(QLineEdit* field) {
    const QString tag = LabelTag();
    const bool rankTag = tag == QStringLiteral("k") || tag == QStringLiteral("s");
    if (field == edpdf_) {
        edpdf_->setText(xval15(rt::ParseNumberInput(edpdf_->text())));
        if (!eddf_->isHidden() && eddf_->text().isEmpty())
            eddf_->setFocus();
        else
            RunForward();
    } else if (field == eddf_) {
        if (rankTag && !edpdf_->text().trimmed().isEmpty()) {
            RunForward();
            return;
        }
        eddf_->setText(xval15(std::max(0.0, rt::ParseNumberInput(eddf_->text()))));
        if (!eddf2_->isHidden() && eddf2_->text().isEmpty())
            eddf2_->setFocus();
        else
            RunForward();
    } else if (field == eddf2_) {
        if (tag == QStringLiteral("p") || tag == QStringLiteral("nct")) {
            eddf2_->setText(xval15(rt::ParseNumberInput(eddf2_->text())));
        } else {
            int32_t v = rt::ParseLongInput(eddf2_->text());
            // Sample counts and degrees of freedom start at 1; the binomial's successes and
            // the rank statistics S and T may be 0 or below.
            if (v <= 0 && tag.isEmpty()) v = 1;
            eddf2_->setText(rt::FormatGeneral(v));
        }
        RunForward();
    } else if (pFieldsEnabled_) {
        double P = ClampProbability(ProbabilityInput(field->text()));
        const bool poisson = tag == QStringLiteral("p");
        if (field == edlp_) {
            edlp_->setText(ProbabilityText(P));
            edup_->setText(ProbabilityText(1.0 - P));
            ed2p_->setText(ProbabilityText(2.0 * std::min(P, 1.0 - P)));
            RunInverse(1.0 - P, ProbabilityField::Lower);
        } else if (field == edup_) {
            edup_->setText(ProbabilityText(P));
            if (!poisson) {
                edlp_->setText(ProbabilityText(1.0 - P));
                ed2p_->setText(ProbabilityText(2.0 * std::min(P, 1.0 - P)));
            }
            RunInverse(P, ProbabilityField::Upper);
        } else if (field == ed2p_) {
            ed2p_->setText(ProbabilityText(P));
            if (!poisson) {
                P /= 2.0;
                edlp_->setText(ProbabilityText(1.0 - P));
                edup_->setText(ProbabilityText(P));
            }
            RunInverse(P, ProbabilityField::TwoSided);
        }
    }
}

void DistributionWindow::Enter(QLineEdit* field) {
    if (field == edpdf_) {
        if (!eddf_->isHidden())
            launch::FocusNextControl(this);
        else
            Calculate();
    } else if (field == eddf_) {
        if (!eddf2_->isHidden())
            launch::FocusNextControl(this);
        else
            Calculate();
    } else if (field == eddf2_) {
        Calculate();
    }
}

void DistributionWindow::Calculate() {
    const QString tag = calc_->property("Tag").toString();
    for (QLineEdit* e : {edpdf_, eddf_, eddf2_, edlp_, edup_, ed2p_})
        if (rt::TextEquals(tag, e->objectName())) {
            DoubleClick(e);
            return;
        }
}

void DistributionWindow::ConfidenceLimit(bool lower) {
    if (rt::ParseNumberInput(comboCl_->currentText()) >= 100)
        comboCl_->setEditText(rt::FormatGeneral(99.99));
    if (!(rt::ParseNumberInput(comboCl_->currentText()) > 0))
        comboCl_->setEditText(rt::FormatGeneral(0.01));
    const double c = rt::ParseNumberInput(comboCl_->currentText()) / 100.0;
    QLineEdit* target = lower ? edup_ : ed2p_;
    target->setText(rt::FormatGeneral((1.0 - c) / 2.0));
    DoubleClick(target);
}

void DistributionWindow::SaveLine() {
    // Typed text reaches the line: it is made safe for the report here.
    resultsLog_ += report::RtfEscape(lastResultLine_.trimmed()) + QStringLiteral("\\par ");
}

bool DistributionWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field == nullptr) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusIn:
            calc_->setProperty("Tag", field->objectName());
            break;
        case QEvent::FocusOut: {
            // Leaving the window is not leaving the field.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (!suppressExitRecalc_ && reason != Qt::ActiveWindowFocusReason &&
                reason != Qt::PopupFocusReason && isVisible())
                DoubleClick(field);
            break;
        }
        case QEvent::MouseButtonDblClick:
            DoubleClick(field);
            return true;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                Enter(field);
                return true;
            }
            const QString tag = LabelTag();
            if (field == eddf2_ && !key->text().isEmpty() &&
                (tag == QStringLiteral("k") || tag == QStringLiteral("s")))
                edpdf_->clear();
            break;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void DistributionWindow::QueryUnload() {
    if (unloaded_) return;
    unloaded_ = true;
    if (!resultsLog_.isEmpty()) {
        const bool alive = isVisible();
        if (alive) hide();
        shell::ClearBusyCursor();
        if (!report::LoadReportTemplate(QStringLiteral("probcal.rtf"))) {
            resultsLog_.clear();
        } else {
            shell::BeginCalculation();
            if (!report::ChooseReportWindow(true, false, this)) {
                shell::EndCalculation();
                resultsLog_.clear();
            } else {
                report::FillTemplateField(QStringLiteral("gr"), resultsLog_);
                report::CloseReportText();
                if (reporteditor::RichTextEditor* out = report::CurrentReportEditor()) {
                    report::FlushReportText(out);
                    shell::ClearBusyCursor();
                    if (report::ReportForm* form = report::reportTable().currentReport())
                        report::reportHost().SelectWindowTab(form->Caption());
                }
                shell::EndCalculation();
                resultsLog_.clear();
            }
        }
    }
    hide();
    shell::SaveFormPlacement(this);
    shell::FocusCurrentDocument();
    shell::ClearBusyCursor();
}

void DistributionWindow::closeEvent(QCloseEvent* event) {
    QueryUnload();
    event->accept();
    QDialog::closeEvent(event);
}

void DistributionWindow::done(int result) {
    QueryUnload();
    QDialog::done(result);
}

QDialog* MakeDistributionWindow() { return new DistributionWindow(); }

}  // namespace korvane::calculator
