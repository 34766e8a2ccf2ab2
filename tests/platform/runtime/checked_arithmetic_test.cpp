// checked_arithmetic_test.cpp: the first fault wins and results become MissingValue.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/checked_arithmetic.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/runtime/missing_value.h"

namespace rt = korvane::platform::runtime;

namespace {

// Each row pairs one failing call with the fault it must record. The kinds are kept apart: 1/0 is
// a division by zero, but 0/0 counts as an overflow.
TEST(CheckedArithmetic, FaultsGiveMissingValueAndTheirNumber) {
    const struct {
        const char* what;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        double (*op)(rt::PendingFault&);
        int fault;
    } rows[] = {
        {"1/0", [](rt::PendingFault& f) { return rt::CheckedDivide(f, 1, 0); },
         rt::kFaultDivisionByZero},
        {"0/0", [](rt::PendingFault& f) { return rt::CheckedDivide(f, 0, 0); }, rt::kFaultOverflow},
        {"sqrt(-1)", [](rt::PendingFault& f) { return rt::CheckedSqrt(f, -1); },
         rt::kFaultInvalidArgument},
        {"log(0)", [](rt::PendingFault& f) { return rt::CheckedLog(f, 0); },
         rt::kFaultInvalidArgument},
        {"exp(1000)", [](rt::PendingFault& f) { return rt::CheckedExp(f, 1000); },
         rt::kFaultOverflow},
        {"(-8)^0.5", [](rt::PendingFault& f) { return rt::CheckedPow(f, -8, 0.5); },
         rt::kFaultInvalidArgument},
        {"0^-1", [](rt::PendingFault& f) { return rt::CheckedPow(f, 0, -1); },
         rt::kFaultInvalidArgument},
        {"10^400", [](rt::PendingFault& f) { return rt::CheckedPow(f, 10, 400); },
         rt::kFaultOverflow},
        {"1e200*1e200", [](rt::PendingFault& f) { return rt::CheckedMultiply(f, 1e200, 1e200); },
         rt::kFaultOverflow},
        {"NaN+1",
         [](rt::PendingFault& f) {
             // A NaN operand is itself a fault, reported as overflow, rather than passing on as a
             // NaN result.
             return rt::CheckedAdd(f, std::numeric_limits<double>::quiet_NaN(), 1);
         },
         rt::kFaultOverflow},
    };
    for (const auto& r : rows) {
        // A new object for each row: a recorded fault stays until cleared, so a shared one would
        // keep reporting the first row's number.
        rt::PendingFault f;
        // The comparison is exact, which works only because MissingValue is not a NaN; a NaN never
        // equals itself.
        EXPECT_EQ(r.op(f), rt::MissingValue) << r.what;
        EXPECT_EQ(f.Number(), r.fault) << r.what;
        EXPECT_EQ(f.Description(), rt::FaultDescription(r.fault)) << r.what;
    }
}

// One object serves all the calls, so the single check at the end shows that none of them left a
// fault.
TEST(CheckedArithmetic, ValidOperationsPassThrough) {
    rt::PendingFault f;
    EXPECT_DOUBLE_EQ(rt::CheckedDivide(f, 1, 4), 0.25);
    EXPECT_DOUBLE_EQ(rt::CheckedSqrt(f, 0), 0);
    // A negative base is allowed with a whole exponent: (-8)^3 is -512, while (-8)^0.5 is a fault.
    EXPECT_DOUBLE_EQ(rt::CheckedPow(f, -8, 3), -512);
    EXPECT_DOUBLE_EQ(rt::CheckedPow(f, 0, 0), 1);
    EXPECT_DOUBLE_EQ(rt::CheckedSubtract(f, 3, 5), -2);
    // A half goes to the even neighbour, so 2.5 gives 2 and not 3.
    EXPECT_EQ(rt::CheckedCLng(f, 2.5), 2);
    EXPECT_FALSE(f.HasFault());
}

TEST(CheckedArithmetic, FirstFaultWinsUntilCleared) {
    rt::PendingFault f;
    // The results are ignored here; only which fault is kept matters. The division by zero that
    // follows must not replace this one.
    rt::CheckedLog(f, -1);
    rt::CheckedDivide(f, 1, 0);
    EXPECT_EQ(f.Number(), rt::kFaultInvalidArgument);
    EXPECT_EQ(f.Description(), "Invalid procedure call or argument");
    f.Clear();
    EXPECT_FALSE(f.HasFault());
    // 40000 is above 32767, the top of a 16-bit integer. The integer conversion gives 0 on a
    // fault, and the new fault is recorded because Clear emptied the object.
    EXPECT_EQ(rt::CheckedCInt(f, 40000), 0);
    EXPECT_EQ(f.Description(), "Overflow");
}

}  // namespace
