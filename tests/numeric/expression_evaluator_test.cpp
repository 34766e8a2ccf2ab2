// expression_evaluator_test.cpp: the formula language, one table of formulas and values.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/expression_evaluator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/graph_routines.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/regional_symbols.h"

namespace {

using namespace korvane::numeric;
using korvane::platform::runtime::MissingValue;
namespace rt = korvane::platform::runtime;

constexpr double F = MissingValue;  // the formula fails

struct Case {
    const char* formula;
    double expected;
};

void Check(const Case& c, double got) {
    if (c.expected == F || c.expected == 0) {
        EXPECT_EQ(got, c.expected) << c.formula;
    } else {
        EXPECT_NEAR(got, c.expected, 2e-14 * std::fabs(c.expected)) << c.formula;
    }
}

class ExpressionEvaluator : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = rt::DecimalSymbol();
        rt::SetDecimalSymbol(QStringLiteral("."));
        ResetLastResult();
    }
    void TearDown() override { rt::SetDecimalSymbol(saved_); }
    QString saved_;
};

// Values worked by hand unless an R expression is given.
TEST_F(ExpressionEvaluator, FormulaTable) {
    const Case cases[] = {
        {" = 2 + 3 ", 5},
        {"=", F},
        {"", F},
        {"pi", 3.141592653589793},
        {"EE", 2.718281828459045},
        {"PI*1", 3.14159265358979},
        {"SIN(DEG(30))", 0.5},
        {"RAD(PI)", 180},
        {"ARCCOSH(0.5)", F},
        {"ARCCOSH(1)", 0},
        {"ARCSIN(0.5)", 0.523598775598299},
        {"LOG(100)", 4.60517018598809},
        {"LN(100)", 4.60517018598809},
        {"CLOG(100)", 2},
        {"CEXP(2)", 100},
        {"LOG!(5)", 4.78749174278205},
        {"5!", 120},
        {"0!", 1},
        {"2.5!", 3.32335097044784},
        {"171!", F},
        {"-3!", -6},
        {"170!", 7.25741561530888e306},  // R 4.2: factorial(170)
        // The extremes, where the routines once worked from 1 - p or overflowed.
        {"LOGIT(0)", F},                      // infinite, as LN(0) is: R 4.2 qlogis(0) = -Inf
        {"LOGIT(1)", F},                      // R 4.2: qlogis(1) = Inf
        {"LOGIT(0.999)", 6.90675477864855},   // R 4.2: qlogis(0.999)
        {"LOGIT(1E-10)", -23.0258509298405},  // R 4.2: qlogis(1e-10)
        {"ALOGIT(1000)", 1},                  // R 4.2: plogis(1000)
        {"ALOGIT(-1000)", 0},                 // R 4.2: plogis(-1000)
        {"ALOGIT(30)", 0.999999999999907},    // R 4.2: plogis(30)
        {"IZ(1E-10)", 6.36134090240406},      // R 4.2: qnorm(1e-10, lower.tail = FALSE)
        {"IZ(1E-20)", 9.26234008979841},      // R 4.2: qnorm(1e-20, lower.tail = FALSE)
        {"IZ(1E-300)", 37.0470962993612},     // R 4.2: qnorm(1e-300, lower.tail = FALSE)
        {"IZ(0.975)", -1.95996398454005},     // R 4.2: qnorm(0.975, lower.tail = FALSE)
        {"IZ(1)", F},
        {"ALOGIT(40)", 1},
        {"ALOGIT(-40)", 0},
        {"ALOGIT(1)", 0.731058578630005},  // R 4.2: plogis(1)
        {"IZ(0.025)", 1.95996398454005},
        {"IZ(0)", F},
        {"LZ(0)", 0.5},
        {"UZ(1.96)", 0.0249978951482204},  // R 4.2: pnorm(1.96, lower.tail = FALSE)
        {"NOT(0)", -1},
        {"NOT(-1)", 0},
        {"NOT(2.5)", -3},
        {"COSH(1)", F},
        {"[2+3]", F},
        {"(2+3", F},
        {"2+3)", F},
        {"()", F},
        {"2**3", 8},
        {"2--3", 5},
        {"2-+3", -1},
        {"SIN", 0},
        {"2(3)", 23},
        {"EXP(709.78)", 1.79282279439452e308},  // R 4.2: exp(709.78)
        {"EXP(710)", F},
        {"SINH(1000)", F},
        {"SQRT(-1)", F},
        {"LOG(0)", F},
        {"SQR(16)+ABS(-2)", 6},
        {"INT(-2.5)", -3},
        {"TRUNC(-2.5)", -2},
        {"FIX(2.7)", 2},
        {"CINT(2.5)", 2},
        {"CINT(3.5)", 4},
        {"ARCSINH(1)", 0.881373587019543},    // R 4.2: asinh(1)
        {"ARCTANH(0.5)", 0.549306144334055},  // R 4.2: atanh(0.5)
        {"TANH(1)", 0.761594155955765},       // R 4.2: tanh(1)
        // arithmetic and operand scanning
        {"-2^2", 4},
        {"0-2^2", -4},
        {"2^-1", 0.5},
        {"2^3^2", 64},
        {"2*-3", -6},
        {"2*+3", 6},
        {"5*-2^2", 20},
        {"2-3^2", -7},
        {"8/4*2", 4},
        {"3-5-7", -9},
        {"7MOD3", 1},
        {"-7MOD3", -1},
        {"7.5MOD2", 1.5},
        {"5MOD0", F},
        {"7\\2", 3},
        {"-7\\2", -3},
        {"7\\0.4", F},
        {"5/0", F},
        {"(-8)^(1/3)", F},
        {"0^-1", F},
        {"1E-5*2", 0.00002},
        {"1E+5+1", 100001},
        {"5*", F},
        {"-5", -5},
        {"*5", F},
        {"1+2*3-4/2", 5},
        {"2*(3+4)", 14},
        {"((1+2)*(3+4))", 21},
        // comparisons and logic
        {"1<2<3", -1},
        {"3>2=-1", -1},
        {"1=1AND0=1", 0},
        {"1OR2", 3},
        {"-1AND5", 5},
        {"1<2AND2<3", -1},
        {"1AND2<3", 1},
        {"5<=", 0},
        {"<5", F},
        {"5<", F},
        {"2<>3", -1},
        {"2><2", 0},
        {"2=<2", -1},
        {"3=>4", 0},
        {"\"abc\"=\"ABC\"", -1},
        {"\"abc\"<\"abd\"", -1},
        {"\"abc\"=\"ABC", F},
        // faults mended: a negative group keeps its sign under a power; inverse functions
        // over their whole domains (R 4.2: acos(1/x), asin(1/x), pi/2 - atan(x), asin, acos,
        // atanh); no factorial of a negative number
        {"1-(1-3)^2", -3},
        {"1-(-1E-5)^2", 0.9999999999},
        {"0-(-2)^2", -4},
        {"1-(-2)^3", 9},
        {"1+(-2)^2", 5},
        {"ARCSEC(2)", 1.0471975511966},
        {"ARCSEC(-2)", 2.0943951023932},
        {"ARCSEC(0.5)", F},
        {"ARCCSC(2)", 0.523598775598299},
        {"ARCCSC(-2)", -0.523598775598299},
        {"ARCCOT(1)", 0.785398163397448},
        {"ARCCOT(-1)", 2.35619449019234},
        {"ARCSIN(-0.5)", -0.523598775598299},
        {"ARCSIN(1.5)", F},
        {"ARCCOS(-0.5)", 2.0943951023932},
        {"ARCCOS(0.5)", 1.0471975511966},
        {"ARCTANH(-0.5)", -0.549306144334055},
        {"ARCTANH(1)", F},
        {"(-3)!", F},
        {"LOG!(-1)", F},
        {"LOG!(-1)*0", F},
        // an operator with no operand on one side is malformed
        {"2+*3", F},
        {"2*/3", F},
        {"2^*3", F},
        {"2-", F},
        {"(2*)3", F},
        {"2*(-3)", -6},
    };
    for (const auto& c : cases) Check(c, EvaluateExpression(QString::fromUtf8(c.formula)));
}

// The hyperbolic functions and their inverses keep their digits near 0 and for large
// arguments of either sign; the normal tails keep theirs to 37. Reference values: R 4.2 (the
// functions R lacks through 1/sinh, 1/cosh, 1/tanh, asinh(1/x), atanh(1/x), acosh(1/x) where
// those are well conditioned), and mpmath 1.3 at 40 digits for arguments near 1.
TEST_F(ExpressionEvaluator, HyperbolicFunctionsAndNormalTails) {
    const Case cases[] = {
        {"SINH(1E-10)", 1e-10},                 // R: sinh(1e-10)
        {"SINH(1E-15)", 1e-15},                 // R: sinh(1e-15)
        {"SINH(-1E-10)", -1e-10},               // R: sinh(-1e-10)
        {"SINH(1E-5)", 1.0000000000166667e-5},  // mpmath: sinh(1e-5)
        {"SINH(25)", 36002449668.69294},        // R: sinh(25)
        {"TANH(1E-10)", 1e-10},                 // R: tanh(1e-10)
        {"TANH(-3)", -0.99505475368673046},     // R: tanh(-3)
        {"TANH(1000)", 1},                      // R: tanh(1000); was inf / inf
        {"CSCH(1E-10)", 1e10},                  // R: 1/sinh(1e-10)
        {"CSCH(-3)", -0.099821569668822732},    // R: 1/sinh(-3)
        {"CSCH(0)", F},
        {"SECH(1E-10)", 1},                      // R: 1/cosh(1e-10)
        {"SECH(0.5)", 0.88681888397007402},      // R: 1/cosh(0.5)
        {"SECH(25)", 2.7775887729928039e-11},    // R: 1/cosh(25)
        {"SECH(720)", 4.0644616048367198e-313},  // R: 2 * exp(-720), cosh(720) overflows
        {"COTH(1E-10)", 1e10},                   // R: 1/tanh(1e-10)
        {"COTH(-3)", -1.0049698233136892},       // R: 1/tanh(-3)
        {"COTH(0)", F},
        {"ARCSINH(1E-10)", 1e-10},                 // R: asinh(1e-10)
        {"ARCSINH(-1E8)", -19.113827924512311},    // R: asinh(-1e8)
        {"ARCSINH(-3)", -1.8184464592320668},      // R: asinh(-3)
        {"ARCSINH(1E300)", 691.46867507877357},    // R: asinh(1e300)
        {"ARCTANH(1E-10)", 1e-10},                 // R: atanh(1e-10)
        {"ARCTANH(-1E-15)", -1e-15},               // R: atanh(-1e-15)
        {"ARCTANH(-0.9)", -1.4722194895832204},    // R: atanh(-0.9)
        {"ARCCOSH(1.5)", 0.96242365011920694},     // R: acosh(1.5)
        {"ARCCOSH(1E10)", 23.718998110500401},     // R: acosh(1e10)
        {"ARCCSCH(1E10)", 1e-10},                  // R: asinh(1/1e10)
        {"ARCCSCH(-2)", -0.48121182505960347},     // R: asinh(1/-2)
        {"ARCCSCH(-1E-12)", -28.324168296488491},  // R: asinh(1/-1e-12)
        {"ARCCSCH(0)", F},
        {"ARCCOTH(1E10)", 1e-10},                         // R: atanh(1/1e10)
        {"ARCCOTH(-2)", -0.54930614433405478},            // R: atanh(1/-2)
        {"ARCCOTH(1.000001)", 7.2543291193031805},        // mpmath: acoth(1.000001)
        {"ARCCOTH(-1.0000000001)", -11.859499013905017},  // mpmath: acoth(-1.0000000001)
        {"ARCCOTH(1)", F},
        {"ARCCOTH(0.5)", F},
        {"ARCSECH(0.5)", 1.3169578969248166},              // R: acosh(1/0.5)
        {"ARCSECH(1E-12)", 28.324168296488491},            // R: acosh(1/1e-12)
        {"ARCSECH(0.999999)", 0.0014142141516494595},      // mpmath: asech(0.999999)
        {"ARCSECH(0.9999999999)", 1.4142136209382968e-5},  // mpmath: asech(0.9999999999)
        {"ARCSECH(1)", 0},
        {"ARCSECH(0)", F},
        {"ARCSECH(1.5)", F},
        {"UZ(37)", 5.7255712225245771e-300},   // R: pnorm(37, lower.tail = FALSE)
        {"LZ(-37)", 5.7255712225245771e-300},  // R: pnorm(-37)
        {"UZ(10)", 7.6198530241605269e-24},    // R: pnorm(10, lower.tail = FALSE)
        {"UZ(6)", 9.8658764503769809e-10},     // R: pnorm(6, lower.tail = FALSE)
        {"LZ(-30)", 4.9067139271481872e-198},  // R: pnorm(-30)
        {"UZ(-37)", 1},                        // R: pnorm(-37, lower.tail = FALSE)
    };
    for (const auto& c : cases) Check(c, EvaluateExpression(QString::fromUtf8(c.formula)));
}

// With full precision each step's value keeps every digit of its double.
// R: sqrt(2)^2 - 2 = 4.440892098500626e-16; (0.1 + 0.2) * 10 - 3 = 4.440892098500626e-16.
TEST_F(ExpressionEvaluator, FullPrecisionSteps) {
    EvaluatorParameters full = MainProgramParameters();
    full.fullPrecision = true;
    EXPECT_EQ(EvaluateExpression(QStringLiteral("SQRT(2)^2-2"), full), 4.440892098500626e-16);
    EXPECT_EQ(EvaluateExpression(QStringLiteral("(0.1+0.2)*10-3"), full), 4.440892098500626e-16);
    EXPECT_EQ(EvaluateExpression(QStringLiteral("2^0.5*2^0.5"), full), 2.0000000000000004);
    EXPECT_EQ(EvaluateExpression(QStringLiteral("1E-300*1E-10"), full), 1e-310);
    EXPECT_EQ(EvaluateExpression(QStringLiteral("-2^2+1"), full), 5);
}

TEST_F(ExpressionEvaluator, LastResultFollowsEvaluations) {
    EXPECT_EQ(EvaluateExpression(QStringLiteral("LR")), 0);
    EXPECT_EQ(EvaluateExpression(QStringLiteral("2+3")), 5);
    EXPECT_EQ(EvaluateExpression(QStringLiteral("LR*2")), 10);
    EXPECT_EQ(EvaluateExpression(QStringLiteral("5/0")), F);  // error flag: LR kept
    EXPECT_EQ(EvaluateExpression(QStringLiteral("LR")), 10);
    EXPECT_EQ(EvaluateExpression(QStringLiteral("ABC")), F);  // not a number: LR missing
    EXPECT_EQ(EvaluateExpression(QStringLiteral("LR")), 3E+300);
}

TEST_F(ExpressionEvaluator, CommaDecimalSymbol) {
    rt::SetDecimalSymbol(QStringLiteral(","));
    const Case cases[] = {{"2,5*2", 5},
                          {"PI*1", 3.14159265358979},
                          {"7,5MOD2", 1.5},
                          {"2,5!", 3.32335097044784},
                          {"2.5", F}};
    for (const auto& c : cases) Check(c, EvaluateExpression(QString::fromUtf8(c.formula)));
    EXPECT_EQ(NumberText(0.5), QStringLiteral("0,5"));
}

TEST_F(ExpressionEvaluator, CalculatorLimits) {
    const auto calc = CalculatorParameters();
    // L = ln(1.79769231651205E+308) = 709.782712438161 in the calculator program
    EXPECT_EQ(EvaluateExpression(QStringLiteral("EXP(709.7827125)"), calc), F);
    EXPECT_NE(EvaluateExpression(QStringLiteral("EXP(709.7827125)")), F);
}

TEST_F(ExpressionEvaluator, FactorialAndDigitGrouping) {
    EXPECT_EQ(FactorialValue(-1), F);
    EXPECT_EQ(FactorialValue(10), 3628800);
    EXPECT_EQ(LogFactorial(-1), F);
    EXPECT_FALSE(IsFreeOfDigitGrouping(QString()));
    EXPECT_TRUE(IsFreeOfDigitGrouping(QStringLiteral("1+2")));
}

TEST_F(ExpressionEvaluator, FunctionAtX) {
    const struct {
        const char* f;
        double x, expected;
    } cases[] = {
        {"VX^2", -2, 4},       {"2-VX", -1, 3},     {"1-vx^2", -2, -3},
        {"1-VX^2", 0.5, 0.75}, {"SQRT(VX)", -1, F}, {"VX*VX", 1E-20, 1E-40},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.f);
        Check({c.f, c.expected}, EvaluateFunctionAtX(text, c.x));
    }
}

TEST_F(ExpressionEvaluator, DeepNestingIsRefusedWithAMessage) {
    const auto groups = [](int count) {
        return QStringLiteral("(").repeated(count) + QStringLiteral("1") +
               QStringLiteral(")").repeated(count);
    };
    EXPECT_EQ(EvaluateExpression(QStringLiteral("2+3")), 5);
    // Once a stack overflow that ended the program.
    EXPECT_EQ(EvaluateExpression(groups(5000)), F);
    EXPECT_EQ(EvaluationFaultText(),
              QStringLiteral(" Expression nested too deeply, use fewer parentheses"));
    EXPECT_EQ(LastResult(), 5);  // refused before evaluating: LR kept
    EXPECT_EQ(EvaluateExpression(QStringLiteral("(2*") + groups(kMaxExpressionDepth) + ")"), F);
    // A closing parenthesis before the groups does not hide their depth.
    EXPECT_EQ(EvaluateExpression(QStringLiteral(")") + groups(kMaxExpressionDepth + 1) + "("), F);
    EXPECT_FALSE(EvaluationFaultText().isEmpty());

    EXPECT_EQ(EvaluateExpression(QStringLiteral("2*") + groups(kMaxExpressionDepth)), 2);
    EXPECT_TRUE(EvaluationFaultText().isEmpty());
    EXPECT_EQ(EvaluateExpression(QStringLiteral("1/0")), F);
    EXPECT_TRUE(EvaluationFaultText().isEmpty());  // an ordinary failure says plain "error"

    // Long flat texts need no nesting: they evaluate.
    EXPECT_EQ(EvaluateExpression(QStringLiteral("1") + QStringLiteral("+1").repeated(19999)),
              20000);
    EXPECT_EQ(EvaluateExpression(QStringLiteral("-").repeated(100000) + QStringLiteral("1")), 1);
}

}  // namespace
