// graph_to_report_test.cpp: the order of sending a graph to a report, cancelling, errors.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_to_report.h"

#include <gtest/gtest.h>

#include "graph_test_support.h"

namespace korvane::graphics {
namespace {

using testing::GraphTest;

// Runs SendGraphToReport against a scripted sink and host that append to one shared call list, so
// the order of calls across both objects can be compared as a single sequence. A test sets the
// sink's answer or error text first, sends the graph, then checks the result, the list and the
// host's messages.
struct ScriptedSink : GraphReportSink {
    bool choose = true;
    QString error;
    QStringList calls;
    bool ChooseReportWindow() override {
        calls << QStringLiteral("choose");
        return choose;
    }
    void SetReportHelpContext(int32_t c) override { calls << QStringLiteral("help %1").arg(c); }
    QString InsertGraphInReport(bool withMarker) override {
        // The bool is formatted as a number, so a true marker is recorded as "insert 1".
        calls << QStringLiteral("insert %1").arg(withMarker);
        return error;
    }
};

struct CalculatingHost : testing::ScriptedHost {
    // Points at the sink's list; SetUp assigns it before installing the host, because both
    // overrides dereference it.
    QStringList* calls = nullptr;
    void BeginCalculation() override { *calls << QStringLiteral("begin"); }
    void EndCalculation() override { *calls << QStringLiteral("end"); }
};

class GraphToReportTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        calcHost.calls = &sink.calls;
        SetGraphHost(&calcHost);
        SetGraphReportSink(&sink);
    }
    void TearDown() override {
        // The sink is a fixture member, so its pointer is withdrawn before the fixture is
        // destroyed.
        SetGraphReportSink(nullptr);
        GraphTest::TearDown();
    }
    ScriptedSink sink;
    CalculatingHost calcHost;
};

TEST_F(GraphToReportTest, HelpContextIsSetBeforeTheGraphGoesIn) {
    EXPECT_TRUE(SendGraphToReport(2104));
    EXPECT_EQ(sink.calls, (QStringList{"begin", "choose", "help 2104", "insert 1", "end"}));
    EXPECT_TRUE(calcHost.messages.empty());
}

TEST_F(GraphToReportTest, CancellingInsertsAndShowsNothing) {
    sink.choose = false;
    EXPECT_FALSE(SendGraphToReport(7));
    // Cancelling must still close the calculation that was begun.
    EXPECT_EQ(sink.calls, (QStringList{"begin", "choose", "end"}));
    EXPECT_TRUE(calcHost.messages.empty());
}

TEST_F(GraphToReportTest, InsertErrorIsShown) {
    sink.error = QStringLiteral("Disk full");
    EXPECT_FALSE(SendGraphToReport(7));
    // Stops the test here unless there is exactly one message, since messages[0] is read next.
    ASSERT_EQ(calcHost.messages.size(), 1u);
    EXPECT_EQ(calcHost.messages[0].prompt, QStringLiteral("Error: Disk full"));
    EXPECT_EQ(calcHost.messages[0].style, 48);
    EXPECT_EQ(sink.calls.last(), QStringLiteral("end"));
}

}  // namespace
}  // namespace korvane::graphics
