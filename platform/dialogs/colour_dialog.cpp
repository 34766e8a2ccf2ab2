// colour_dialog.cpp: ChooseColour and ChooseFont over their service.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/colour_dialog.h"

#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QFont>
#include <QFontDialog>
#include <QPointer>
#include <cmath>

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

std::optional<FontChoice> InteractiveColourFontService::RunFont(const FontRequest& r) {
    QFont f(r.initial.faceName);
    f.setPointSizeF(r.initial.size > 0 ? r.initial.size : 10);
    f.setWeight(QFont::Weight(std::clamp(static_cast<int>(r.initial.weight), 1, 1000)));
    f.setItalic(r.initial.italic);
    f.setUnderline(r.initial.underline);
    f.setStrikeOut(r.initial.strikeOut);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return std::nullopt;
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, f, r.owner.data(), r.title);
    if (!ok) return std::nullopt;
    FontChoice c = r.initial;
    c.faceName = chosen.family();
    c.size = chosen.pointSizeF();
    c.weight = chosen.weight();
    c.italic = chosen.italic();
    c.underline = chosen.underline();
    c.strikeOut = chosen.strikeOut();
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
