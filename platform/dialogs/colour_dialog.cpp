// colour_dialog.cpp: ChooseColour and ChooseFont over their service.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/colour_dialog.h"

#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QFont>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <cmath>

#include "platform/dialogs/message_box.h"

namespace korvane::platform::dialogs {

namespace {

struct ColourFontState {
    std::shared_ptr<ColourFontService> service = std::make_shared<InteractiveColourFontService>();
};

ColourFontState& State() {
    static ColourFontState s;
    return s;
}

std::shared_ptr<ColourFontService> Exchange(std::shared_ptr<ColourFontService> next) {
    if (!next) next = std::make_shared<InteractiveColourFontService>();
    std::swap(State().service, next);
    return next;
}

}  // namespace

uint32_t QColorToRgbValue(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

QColor RgbValueToQColor(int32_t rgb) {
    const auto u = static_cast<uint32_t>(rgb);
    return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF),
                  static_cast<int>((u >> 16) & 0xFF));
}

std::optional<int32_t> InteractiveColourFontService::RunColour(const ColourRequest& r) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return std::nullopt;
    // On the heap and watched: the owner may close while the dialog is up and take it along.
    QPointer<QColorDialog> dialog = new QColorDialog(RgbValueToQColor(r.colour), r.owner.data());
    dialog->setWindowTitle(r.title);
    const int result = dialog->exec();
    if (dialog.isNull()) return std::nullopt;
    const QColor chosen = dialog->selectedColor();
    delete dialog.data();
    if (result != QDialog::Accepted) return std::nullopt;
    return static_cast<int32_t>(QColorToRgbValue(chosen));
}

namespace {

// Qt's font dialog takes a size it cannot read (0, say) as the nearest it lists; OK here
// refuses it instead, saying so, and the dialog stays up.
class CheckedFontDialog final : public QFontDialog {
public:
    CheckedFontDialog(const QFont& initial, QWidget* owner) : QFontDialog(initial, owner) {
        for (QLabel* label : findChildren<QLabel*>())
            if (label->text().remove(u'&') == QLatin1String("Size"))
                sizeBox_ = qobject_cast<QLineEdit*>(label->buddy());
    }
    void done(int result) override {
        if (result == Accepted && sizeBox_ != nullptr) {
            bool ok = false;
            const double size = QLocale::c().toDouble(sizeBox_->text().trimmed(), &ok);
            if (!ok || !(size >= 1) || size > 1638) {
                ShowCenteredMessage(
                    QStringLiteral("The font size must be a number of points from 1 to 1638."),
                    kStyleOkExclamation, windowTitle(), std::nullopt, std::nullopt, this);
                sizeBox_->setFocus();
                sizeBox_->selectAll();
                return;
            }
        }
        QFontDialog::done(result);
    }

private:
    QLineEdit* sizeBox_ = nullptr;
};

}  // namespace

std::optional<FontChoice> InteractiveColourFontService::RunFont(const FontRequest& r) {
    QFont f(r.initial.faceName);
    // The dialog lists installed families only: it opens on the one the text's font stands for
    // (Liberation Sans for Arial), not on the first of its list.
    if (!r.initial.faceName.isEmpty()) f.setFamily(QFontInfo(f).family());
    f.setPointSizeF(r.initial.size > 0 ? r.initial.size : 10);
    f.setWeight(r.initial.weight > 0
                    ? QFont::Weight(std::clamp(static_cast<int>(r.initial.weight), 100, 900))
                    : QFont::Normal);
    f.setItalic(r.initial.italic);
    f.setUnderline(r.initial.underline);
    f.setStrikeOut(r.initial.strikeOut);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return std::nullopt;
    CheckedFontDialog dialog(f, r.owner.data());
    dialog.setWindowTitle(r.title);
    const QFont shown = dialog.currentFont();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QFont chosen = dialog.selectedFont();
    // What the user left as it was shown stays as the text has it, so that an unchanged OK
    // changes nothing (not Arial to the family standing for it, nor a mixed size to 10).
    FontChoice c = r.initial;
    if (chosen.family() != shown.family()) c.faceName = chosen.family();
    if (chosen.pointSizeF() != shown.pointSizeF()) c.size = chosen.pointSizeF();
    if (chosen.weight() != shown.weight()) c.weight = chosen.weight();
    if (chosen.italic() != shown.italic()) c.italic = chosen.italic();
    if (chosen.underline() != shown.underline()) c.underline = chosen.underline();
    if (chosen.strikeOut() != shown.strikeOut()) c.strikeOut = chosen.strikeOut();
    return c;
}

std::optional<int32_t> ScriptedColourFontService::RunColour(const ColourRequest& r) {
    colourShown_.push_back(r);
    if (colours_.empty()) return std::nullopt;
    auto a = colours_.front();
    colours_.pop_front();
    return a;
}

std::optional<FontChoice> ScriptedColourFontService::RunFont(const FontRequest& r) {
    fontShown_.push_back(r);
    if (fonts_.empty()) return std::nullopt;
    const auto [chosen, font] = fonts_.front();
    fonts_.pop_front();
    if (!chosen) return std::nullopt;
    return font;
}

ColourFontService& CurrentColourFontService() { return *State().service; }
void SetColourFontService(std::shared_ptr<ColourFontService> service) {
    Exchange(std::move(service));
}

ScopedScriptedColourFont::ScopedScriptedColourFont()
    : service_(std::make_shared<ScriptedColourFontService>()), previous_(Exchange(service_)) {}
ScopedScriptedColourFont::~ScopedScriptedColourFont() { Exchange(previous_); }

int32_t ChooseColour(QWidget* owner, int32_t colour) {
    const ColourRequest r{QStringLiteral("Select Colour"), colour, 1509, owner};
    const std::shared_ptr<ColourFontService> service = State().service;
    return service->RunColour(r).value_or(colour);
}

bool ChooseFont(QWidget* owner, FontChoice& font, const QString& title, int32_t helpContext) {
    const FontRequest r{title, font, helpContext, owner};
    const std::shared_ptr<ColourFontService> service = State().service;
    const auto chosen = service->RunFont(r);
    if (!chosen) return false;
    font = *chosen;
    return true;
}

}  // namespace korvane::platform::dialogs
