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

TEST_F(DataToolsTest, RandomFillRefusesParametersOutsideTheirRange) {
    struct Case {
        const char* item;
        std::vector<const char*> parameters;
        const char* caption;
    };
    const Case cases[] = {
        {"m_rand_fill_6", {"-1"}, "Poisson deviates"},
        {"m_rand_fill_5", {"-2", "0.5"}, "Binomial deviates"},
        {"m_rand_fill_5", {"2", "1.5"}, "Binomial deviates"},
        {"m_rand_fill_7", {"1", "0"}, "Gamma deviates"},
        {"m_rand_fill_12", {"0", "-1"}, "Logistic deviates"},
        {"m_rand_fill_14", {"0", "0.5"}, "Negative binomial deviates"},
        // A scale of 0 or less: no column titled "sd = -1" holding sd 1 deviates.
        {"m_rand_fill_3", {"0", "-1"}, "Normal/Gaussian deviates"},
        {"m_rand_fill_3", {"10", "0"}, "Normal/Gaussian deviates"},
        {"m_rand_fill_4", {"0", "-0.5"}, "Lognormal deviates"},
        {"m_rand_fill_7", {"2", "-1"}, "Gamma deviates"},
        {"m_rand_fill_15", {"0", "0"}, "Cauchy deviates"},
        {"m_rand_fill_16", {"1", "-2"}, "Weibull deviates"},
        {"m_rand_fill_13", {"1.5"}, "Geometric deviates"},
        {"m_rand_fill_14", {"2", "-0.1"}, "Negative binomial deviates"},
        {"m_rand_fill_17", {"1", "0"}, "beta deviates"},
        {"m_rand_fill_8", {"-1"}, "Exponential deviates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Book({{"x"}});
        const QStringList before = Snapshot();
        inputs->Queue(QStringLiteral("1"));
        inputs->Queue(QStringLiteral("5"));
        for (const char* p : c.parameters) inputs->Queue(QString::fromLatin1(p));
        inputs->Queue(QStringLiteral("3"));
        outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
        Trigger(c.item);
        ASSERT_EQ(messages->Shown().size(), 1u);
        EXPECT_EQ(messages->Shown()[0].prompt, "The parameters are not acceptable.");
        EXPECT_EQ(messages->Shown()[0].caption, c.caption);
        EXPECT_EQ(Snapshot(), before);
        messages->ClearShown();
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
