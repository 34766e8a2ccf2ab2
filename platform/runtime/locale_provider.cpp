// locale_provider.cpp: the regional symbols from the process locale or a fixed set.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/locale_provider.h"

#include <QLocale>
#include <clocale>
#include <mutex>

namespace korvane::platform::runtime {

namespace {

std::mutex& ProviderMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<const LocaleProvider>& ProviderSlot() {
    static std::shared_ptr<const LocaleProvider> slot = std::make_shared<SystemLocaleProvider>();
    return slot;
}

std::shared_ptr<const LocaleProvider> Exchange(std::shared_ptr<const LocaleProvider> next) {
    std::lock_guard lock(ProviderMutex());
    if (!next) next = std::make_shared<SystemLocaleProvider>();
    std::swap(ProviderSlot(), next);
    return next;
}

}  // namespace

LocaleSymbols SystemLocaleProvider::Symbols() const {
    const QLocale system = QLocale::system();
    LocaleSymbols s;
    s.decimal = system.decimalPoint();
    s.digitGrouping = system.groupSeparator();
    s.shortDateFormat = system.dateFormat(QLocale::ShortFormat);
    s.metric = system.measurementSystem() == QLocale::MetricSystem;
    // Qt has no currency decimal symbol; the C library's monetary category does. The plain
    // C locale leaves it empty, which the regional check treats as agreeing.
    if (const lconv* conv = std::localeconv();
        conv != nullptr && conv->mon_decimal_point != nullptr)
        s.currencyDecimal = QString::fromLocal8Bit(conv->mon_decimal_point);
    return s;
}

const LocaleProvider& CurrentLocaleProvider() {
    std::lock_guard lock(ProviderMutex());
    return *ProviderSlot();
}

void SetLocaleProvider(std::shared_ptr<const LocaleProvider> provider) {
    Exchange(std::move(provider));
}

LocaleSymbols CurrentLocaleSymbols() {
    std::shared_ptr<const LocaleProvider> p;
    {
        std::lock_guard lock(ProviderMutex());
        p = ProviderSlot();
    }
    return p->Symbols();
}

QString RegionalDecimalSymbol() {
    QString d = CurrentLocaleSymbols().decimal;
    return d.isEmpty() ? QStringLiteral(".") : d;
}

LocaleSymbols PointDecimalSymbols() {
    return {QStringLiteral("."), QStringLiteral("."), QStringLiteral(","),
            QStringLiteral("M/d/yyyy"), false};
}

LocaleSymbols CommaDecimalSymbols() {
    return {QStringLiteral(","), QStringLiteral(","), QStringLiteral("."),
            QStringLiteral("dd.MM.yyyy"), true};
}

ScopedLocaleProvider::ScopedLocaleProvider(LocaleSymbols symbols)
    : previous_(Exchange(std::make_shared<FixedLocaleProvider>(std::move(symbols)))) {}

ScopedLocaleProvider::~ScopedLocaleProvider() { Exchange(previous_); }

}  // namespace korvane::platform::runtime
