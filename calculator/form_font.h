// form_font.h: the face the calculator windows were laid out in.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

namespace korvane::calculator {

inline QFont FormFont(bool bold) {
    QFont font(QStringLiteral("MS Sans Serif"));
    // Where the designed face is missing, the face with its metrics' nearest kin.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

}  // namespace korvane::calculator
