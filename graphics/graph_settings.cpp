// graph_settings.cpp: reading and writing the "Graphics" and "Chart" settings.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_settings.h"

#include <array>

#include "graphics/graph_state.h"
#include "platform/profile/profile_file.h"
#include "platform/runtime/app_folders.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::graphics {
namespace {

namespace rt = platform::runtime;
namespace pf = platform::profile;

// Moves the graph settings between the shared Graph() state and a settings file. VisitAll names
// each key with its default and its field, and the visitor it is given, a Reader or a Writer,
// decides the direction, so loading and saving cannot drift apart in keys or order.
// CallSaveSettings is the entry for code that only wants the settings stored: it runs the
// installed handler or, with none, writes the default file.
const QString kGraphics = QStringLiteral("Graphics");
const QString kChart = QStringLiteral("Chart");

// Defaults for series 0-9, the same values that SetDefaults in graph_state.cpp installs. Change
// both together, or a missing key would load a style other than the start-up one.
constexpr std::array<int32_t, 10> kDefaultShape = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1};
constexpr std::array<int32_t, 10> kDefaultColour = {0,        255,   65280, 16711680, 16776960,
                                                    16711935, 65535, 255,   65280,    16776960};

// Gives both the saved text and the default handed to the reader, so a missing key goes through
// the same CBool conversion as a stored value.
QString BoolText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

// One pass over the keys in their fixed order; the visitor reads or writes each.
struct Reader {
    QString file;
    void text(const QString& section, const QString& key, const QString& def,
              QString& field) const {
        field = pf::ReadProfileString(file, section, key, def);
    }
    void whole(const QString& section, const QString& key, int32_t def, int32_t& field) const {
        // A fractional text rounds to the nearest whole number, halves to even.
        if (auto v = rt::CLng(pf::ReadProfileString(file, section, key, QString::number(def))))
            field = *v;
    }
    void truth(const QString& section, const QString& key, bool def, bool& field) const {
        if (auto v = rt::CBool(pf::ReadProfileString(file, section, key, BoolText(def))))
            field = *v;
    }
};

struct Writer {
    QString file;
    // The default goes unused, but the parameter stays so that one template can call either
    // visitor. The field is a non-const reference for the same reason; a Writer only reads it.
    void text(const QString& section, const QString& key, const QString&, QString& field) const {
        pf::WriteProfileString(file, section, key, field);
    }
    void whole(const QString& section, const QString& key, int32_t, int32_t& field) const {
        pf::WriteProfileString(file, section, key, QString::number(field));
    }
    void truth(const QString& section, const QString& key, bool, bool& field) const {
        pf::WriteProfileString(file, section, key, BoolText(field));
    }
};

// Builds each key from the prefix, so "Title" gives "TitleFont", "TitleSize" and so on. "Bold"
// holds the numeric weight, 400 by default, not a flag. Escapement and Handle are not stored.
template <class Visitor>
void VisitFont(const Visitor& v, const QString& prefix, GraphFont& f, int32_t size,
               int32_t italic) {
    v.text(kGraphics, prefix + QStringLiteral("Font"), QStringLiteral("Arial"), f.FaceName);
    v.whole(kGraphics, prefix + QStringLiteral("Size"), size, f.Size);
    v.whole(kGraphics, prefix + QStringLiteral("Bold"), 400, f.Weight);
    v.whole(kGraphics, prefix + QStringLiteral("Italic"), italic, f.Italic);
    v.whole(kGraphics, prefix + QStringLiteral("Uline"), 0, f.Underline);
    v.whole(kGraphics, prefix + QStringLiteral("Strike"), 0, f.StrikeOut);
    v.whole(kGraphics, prefix + QStringLiteral("Colour"), 0, f.Colour);
}

template <class Visitor>
void VisitAll(const Visitor& v) {
    GraphState& g = Graph();
    GraphOptions& o = g.Options;
    VisitFont(v, QStringLiteral("Title"), g.TitleFont, 28, 0);
    VisitFont(v, QStringLiteral("Label"), g.LabelFont, 20, -1);
    v.whole(kGraphics, QStringLiteral("AllBlack"), 0, o.AllBlack);
    v.truth(kGraphics, QStringLiteral("RequestScales"), false, o.RequestScales);
    v.truth(kGraphics, QStringLiteral("BoxAxes"), false, o.BoxAxes);
    // Must follow the visit of BoxAxes, or a load would copy the old value. It runs under a Writer
    // too, so saving also changes the state: a BoxIn of true beside a BoxAxes of false is false
    // afterwards.
    o.BoxIn = o.BoxAxes;
    v.truth(kGraphics, QStringLiteral("RotateAllY"), false, o.RotateAllY);
    o.RotateY = o.RotateAllY;
    v.truth(kChart, QStringLiteral("Join"), false, o.Join);
    v.truth(kChart, QStringLiteral("DateX"), false, o.DateX);
    v.truth(kChart, QStringLiteral("Mean"), true, o.ShowMean);
    v.truth(kChart, QStringLiteral("1SD"), true, o.Show1SD);
    v.truth(kChart, QStringLiteral("2SD"), true, o.Show2SD);
    v.truth(kChart, QStringLiteral("3SD"), true, o.Show3SD);
    v.truth(kChart, QStringLiteral("Manual1"), false, o.Manual1);
    v.truth(kChart, QStringLiteral("Manual2"), false, o.Manual2);
    // Stops at "Shape9", "Colour9" and so on: entry 10 has no keys and is set by
    // LoadGraphSettings.
    for (size_t i = 0; i < 10; ++i) {
        const QString n = QString::number(i);
        SeriesStyle& s = g.SeriesStyles[i];
        v.whole(kGraphics, QStringLiteral("Shape") + n, kDefaultShape[i], s.Shape);
        v.whole(kGraphics, QStringLiteral("Colour") + n, kDefaultColour[i], s.Colour);
        v.whole(kGraphics, QStringLiteral("Width") + n, 1, s.Width);
        v.whole(kGraphics, QStringLiteral("Style") + n, 0, s.Style);
    }
}

// A function-local static is built on first use, so a handler can be installed even while other
// files' globals are still being initialised.
std::function<void()>& SaveHandler() {
    static std::function<void()> h;
    return h;
}

}  // namespace

void LoadGraphSettings(const QString& settingsFile) {
    VisitAll(Reader{settingsFile});
    Graph().SeriesStyles[10] = SeriesStyle{0, 0, 1, 2, 0};
}

void SaveGraphSettings(const QString& settingsFile) { VisitAll(Writer{settingsFile}); }

QString DefaultGraphSettingsFile() {
    return rt::DefaultSettingsFolder() + QStringLiteral("/Korvane.ini");
}

void SetSaveSettingsHandler(std::function<void()> handler) { SaveHandler() = std::move(handler); }

void CallSaveSettings() {
    // The handler replaces the default write completely; one that should also store the graph
    // settings has to call SaveGraphSettings itself.
    if (SaveHandler()) {
        SaveHandler()();
        return;
    }
    SaveGraphSettings(DefaultGraphSettingsFile());
}

}  // namespace korvane::graphics
