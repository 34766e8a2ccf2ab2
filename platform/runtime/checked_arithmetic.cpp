// checked_arithmetic.cpp: checked arithmetic over a pending fault.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/checked_arithmetic.h"

#include <cmath>

#include "platform/runtime/missing_value.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::platform::runtime {

namespace {

double Fail(PendingFault& fault, int number) {
    fault.Record(number);
    return MissingValue;
}

// A result is usable when finite; an infinity or NaN from finite inputs is an overflow.
double Result(PendingFault& fault, double r) {
    if (std::isnan(r)) return Fail(fault, kFaultInvalidArgument);
    if (!std::isfinite(r)) return Fail(fault, kFaultOverflow);
    return r;
}

bool Finite(PendingFault& fault, double a) {
    if (std::isfinite(a)) return true;
    fault.Record(kFaultOverflow);
    return false;
}

}  // namespace

QString FaultDescription(int number) {
    switch (number) {
        case kFaultInvalidArgument:
            return QStringLiteral("Invalid procedure call or argument");
        case kFaultOverflow:
            return QStringLiteral("Overflow");
        case kFaultDivisionByZero:
            return QStringLiteral("Division by zero");
        case kFaultTypeMismatch:
            return QStringLiteral("Type mismatch");
        default:
            return QStringLiteral("Application-defined or object-defined error");
    }
}

void PendingFault::Record(int number) { Record(number, FaultDescription(number)); }

void PendingFault::Record(int number, const QString& description) {
    if (number_ != 0 || number == 0) return;
    number_ = number;
    description_ = description;
}

void PendingFault::Clear() {
    number_ = 0;
    description_.clear();
}

double CheckedDivide(PendingFault& fault, double numerator, double denominator) {
    if (!Finite(fault, numerator) || !Finite(fault, denominator)) return MissingValue;
    if (denominator == 0.0) {
        // 0 / 0 is an overflow in the old runtime, x / 0 a division by zero.
        return Fail(fault, numerator == 0.0 ? kFaultOverflow : kFaultDivisionByZero);
    }
    return Result(fault, numerator / denominator);
}

double CheckedSqrt(PendingFault& fault, double x) {
    if (!Finite(fault, x)) return MissingValue;
    if (x < 0.0) return Fail(fault, kFaultInvalidArgument);
    return std::sqrt(x);
}

double CheckedLog(PendingFault& fault, double x) {
    if (!Finite(fault, x)) return MissingValue;
    if (x <= 0.0) return Fail(fault, kFaultInvalidArgument);
    return std::log(x);
}

double CheckedExp(PendingFault& fault, double x) {
    if (!Finite(fault, x)) return MissingValue;
    return Result(fault, std::exp(x));
}

double CheckedPow(PendingFault& fault, double base, double exponent) {
    if (!Finite(fault, base) || !Finite(fault, exponent)) return MissingValue;
    if (base < 0.0 && exponent != std::floor(exponent)) return Fail(fault, kFaultInvalidArgument);
    if (base == 0.0 && exponent < 0.0) return Fail(fault, kFaultInvalidArgument);
    return Result(fault, std::pow(base, exponent));
}

double CheckedMultiply(PendingFault& fault, double a, double b) {
    if (!Finite(fault, a) || !Finite(fault, b)) return MissingValue;
    return Result(fault, a * b);
}

double CheckedAdd(PendingFault& fault, double a, double b) {
    if (!Finite(fault, a) || !Finite(fault, b)) return MissingValue;
    return Result(fault, a + b);
}

double CheckedSubtract(PendingFault& fault, double a, double b) {
    if (!Finite(fault, a) || !Finite(fault, b)) return MissingValue;
    return Result(fault, a - b);
}

int32_t CheckedCLng(PendingFault& fault, double x) {
    const auto v = CLng(x);
    if (!v) {
        fault.Record(kFaultOverflow);
        return 0;
    }
    return *v;
}

int16_t CheckedCInt(PendingFault& fault, double x) {
    const auto v = CInt(x);
    if (!v) {
        fault.Record(kFaultOverflow);
        return 0;
    }
    return *v;
}

}  // namespace korvane::platform::runtime
