// random_numbers_test.cpp: the Random Numbers items: the prompts, the block the seeded fill
// writes, the refused parameters, Cancel and Undo.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/random_fill.h"
#include "tests/worksheet/tools/data_tools_fixture.h"

namespace korvane::worksheet::tools::testing {
namespace {

using numeric::FillDistribution;

TEST_F(DataToolsTest, RandomNormalBlockIsTheSeededStream) {
    Book({{"x"}});
    const QStringList before = Snapshot();
    // 0 and 51 columns are asked again; 2.6 gives 3.
    for (const char* a : {"0", "51", "2.6", "65001", "2", "0", "1", "7"})
        inputs->Queue(QString::fromLatin1(a));
    outputChooser->answers = {QStringLiteral("Book 1 Sheet1")};
    Trigger("m_rand_fill_3");
    ASSERT_EQ(inputs->Shown().size(), 8u);
    EXPECT_EQ(inputs->Shown()[3].prompt, "How many rows to fill? (Max 65000)");
    // Each count asked again was met with a message saying what is needed.
    const char* const needed[] = {"Please enter a whole number from 1 to 50.",
                                  "Please enter a whole number from 1 to 50.",
                                  "Please enter a whole number from 1 to 65000."};
    ASSERT_EQ(messages->Shown().size(), std::size(needed));
    for (size_t i = 0; i < std::size(needed); ++i) {
        EXPECT_EQ(messages->Shown()[i].prompt, needed[i]);
        EXPECT_EQ(messages->Shown()[i].caption, "Random Numbers");
    }
    EXPECT_EQ(inputs->Shown()[5].title, "Normal/Gaussian deviates");
    // What text that is no number gives is said in the prompt.
    EXPECT_EQ(inputs->Shown()[6].prompt,
              "Population standard deviation\r\n\r\n(text that is not a number gives 0)");
    EXPECT_EQ(inputs->Shown()[7].prompt,
              "Seed for random number generator\r\n\r\n(text that is not a number gives 0)");
    std::vector<double> expected;
    numeric::DrawFillDeviates(FillDistribution::Normal, 6, 1, {0, 1}, 7,
                              [&](int32_t, int32_t r, double v) {
                                  if (r >= 0) expected.push_back(v);
                              });
    platform::grid::Workbook& b = form_->book();
    for (int32_t c = 2; c <= 4; ++c) {
        EXPECT_EQ(b.entry(1, c), "Normal (seed 7, mean = 0, sd = 1)");
        for (int32_t r = 2; r <= 3; ++r)
            EXPECT_EQ(b.number(r, c), expected[size_t((c - 2) * 2 + r - 2)]) << r << " " << c;
    }
    EXPECT_EQ(b.cellType(4, 2), 0);
    Undo();
    EXPECT_EQ(Snapshot(), before);
}

// A parameter outside its range is refused as soon as it is typed, naming its prompt, what
// was typed and the range, before the seed or the worksheet is asked for. The ranges are the
// distributions' own (a scale above 0, a probability from 0 to 1, a count of 0 or more).
TEST_F(DataToolsTest, RandomFillRefusesParametersOutsideTheirRange) {
    struct Case {
        const char* item;
        std::vector<const char*> parameters;  // the last one is refused
        const char* caption;
        const char* named;
    };
    const Case cases[] = {
        {"m_rand_fill_6",
         {"-1"},
         "Poisson deviates",
         "\"Mean\" box holds \"-1\": it must be a number of 0 or more"},
        {"m_rand_fill_5",
         {"-2"},
         "Binomial deviates",
         "\"Number of trials\" box holds \"-2\": it must be a number of 0 or more"},
        {"m_rand_fill_5",
         {"2", "1.5"},
         "Binomial deviates",
         "\"Probability of success on each trial\" box holds \"1.5\": it must be a number from 0 "
         "to 1"},
        {"m_rand_fill_7",
         {"1", "0"},
         "Gamma deviates",
         "\"B (scaling parameter)\" box holds \"0\": it must be a number above 0"},
        {"m_rand_fill_12",
         {"0", "-1"},
         "Logistic deviates",
         "\"Sigma (scale parameter)\" box holds \"-1\": it must be a number above 0"},
        {"m_rand_fill_14",
         {"0"},
         "Negative binomial deviates",
         "\"N (size parameter)\" box holds \"0\": it must be a number above 0"},
        // A scale of 0 or less: no column titled "sd = -1" holding sd 1 deviates.
        {"m_rand_fill_3",
         {"0", "-1"},
         "Normal/Gaussian deviates",
         "\"Population standard deviation\" box holds \"-1\": it must be a number above 0"},
        {"m_rand_fill_3",
         {"10", "0"},
         "Normal/Gaussian deviates",
         "\"Population standard deviation\" box holds \"0\": it must be a number above 0"},
        {"m_rand_fill_4",
         {"0", "-0.5"},
         "Lognormal deviates",
         "\"Log standard deviation\" box holds \"-0.5\": it must be a number above 0"},
        {"m_rand_fill_7",
         {"-2"},
         "Gamma deviates",
         "\"A (shaping parameter)\" box holds \"-2\": it must be a number above 0"},
        {"m_rand_fill_15",
         {"0", "0"},
         "Cauchy deviates",
         "\"S (scale parameter)\" box holds \"0\": it must be a number above 0"},
        {"m_rand_fill_16",
         {"1", "-2"},
         "Weibull deviates",
         "\"Sigma (scale parameter)\" box holds \"-2\": it must be a number above 0"},
        {"m_rand_fill_13",
         {"1.5"},
         "Geometric deviates",
         "\"P (probability of success on each trial; each deviate counts the failures before the "
         "first success, from 0)\" box holds \"1.5\": it must be a number above 0 and at most 1"},
        {"m_rand_fill_14",
         {"2", "-0.1"},
         "Negative binomial deviates",
         "\"P (prob parameter)\" box holds \"-0.1\": it must be a number above 0 and at most 1"},
        {"m_rand_fill_17",
         {"1", "0"},
         "beta deviates",
         "\"B (second shape parameter)\" box holds \"0\": it must be a number above 0"},
        // A word reads as 0, which no rate can be; refused before the destination is asked.
        {"m_rand_fill_8",
         {"fast"},
         "Exponential deviates",
         "\"Rate\" box holds \"fast\": it must be a number above 0"},
        {"m_rand_fill_8",
         {"-1"},
         "Exponential deviates",
         "\"Rate\" box holds \"-1\": it must be a number above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Book({{"x"}});
        const QStringList before = Snapshot();
        const size_t asked = inputs->Shown().size();
        inputs->Queue(QStringLiteral("1"));
        inputs->Queue(QStringLiteral("5"));
        for (const char* p : c.parameters) inputs->Queue(QString::fromLatin1(p));
        outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
        Trigger(c.item);
        ASSERT_EQ(messages->Shown().size(), 1u);
        EXPECT_EQ(messages->Shown()[0].prompt,
                  QStringLiteral("The parameters are not acceptable.\nThe ") +
                      QString::fromLatin1(c.named) + u'.');
        EXPECT_EQ(messages->Shown()[0].caption, c.caption);
        // No further question: neither the next parameter, the seed nor the worksheet.
        EXPECT_EQ(inputs->Shown().size(), asked + 2 + c.parameters.size());
        EXPECT_EQ(Snapshot(), before);
        messages->ClearShown();
    }
    // Every value the prompt-time rule takes, the fill's own check takes too.
    for (int d = 0; d <= int(FillDistribution::Beta); ++d)
        for (double a : {-1.0, 0.0, 0.5, 1.0, 2.0})
            for (double b : {-1.0, 0.0, 0.5, 1.0, 2.0}) {
                const auto dist = FillDistribution(d);
                const bool taken = numeric::FillParameterRule(dist, 0, a).isEmpty() &&
                                   numeric::FillParameterRule(dist, 1, b).isEmpty();
                EXPECT_EQ(taken, numeric::CheckFillParameters(dist, 5, {a, b}) == 0)
                    << d << " " << a << " " << b;
            }
    // Cancel at a prompt writes nothing and asks no more.
    Book({{"x"}});
    const QStringList before = Snapshot();
    inputs->Queue(QStringLiteral("1"));
    inputs->Queue(QStringLiteral("~~Cancel"));
    const size_t shown = inputs->Shown().size();
    Trigger("m_rand_fill_1");
    EXPECT_EQ(inputs->Shown().size(), shown + 2);
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace korvane::worksheet::tools::testing
