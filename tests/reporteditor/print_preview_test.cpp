// print_preview_test.cpp: the preview's zoom, layout and paging arithmetic, and the preview
// window run offscreen over a PDF printer.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/print_preview.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "pdf_printer_fixture.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/print_dialog.h"
#include "platform/richtext/rich_text_box.h"
#include "reporteditor/rich_text_editor.h"

namespace korvane::reporteditor {
namespace {

using platform::richtext::RichTextBox;
namespace dlg = platform::dialogs;

// The toolkit's A4 in twips, no printer margins.
constexpr PrintPageMetrics kA4{0, 0, 11900, 16840, 11900, 16840};

TEST(PreviewLayout, ZoomScalesAndCaptions) {
    PreviewFrame f;
    f.innerWidth = 12000;
    f.innerHeight = 9000;
    struct Case {
        int32_t mode;
        double printerW, printerH;
        double scale;
        const char* caption;
    };
    const Case cases[] = {
        {0, 11900, 16840, 9000.0 / 16840, "Print preview :53%"},  // portrait: the free height
        {0, 16840, 11900, (12000.0 - 1005 - 255) / 16840,
         "Print preview :64%"},  // landscape: width less the bar
        {1, 11900, 16840, 0.75, "Print preview :75%"},
        {2, 11900, 16840, 1, "Print preview :100%"},
    };
    for (const Case& c : cases) {
        const PreviewZoom z = PreviewZoomFor(c.mode, c.printerW, c.printerH, f);
        EXPECT_NEAR(z.scale, c.scale, 1e-12) << c.caption;
        EXPECT_EQ(z.caption, QString::fromLatin1(c.caption));
    }
    EXPECT_EQ(NextZoomMode(0), 1);
    EXPECT_EQ(NextZoomMode(1), 2);
    EXPECT_EQ(NextZoomMode(2), 0);  // three presses return to the whole page
}

TEST(PreviewLayout, WholePortraitPageNeedsNoScrollBars) {
    PreviewFrame f;
    f.innerWidth = 12000;
    f.innerHeight = 9000;
    const double s = PreviewZoomFor(0, 11900, 16840, f).scale;
    const PreviewLayout l = LayoutPreview(s, kA4, f);
    EXPECT_FALSE(l.vertical.visible);
    EXPECT_FALSE(l.horizontal.visible);
    EXPECT_NEAR(l.page.left(), (10995 - 11900 * s) / 2, 1e-9);  // centred across the free area
    EXPECT_EQ(l.page.top(), 0);
    EXPECT_NEAR(l.page.height(), 9000 - 30, 1e-2);  // fills the free height
}

TEST(PreviewLayout, FullSizePageLargerThanTheWindowGetsBothBars) {
    PreviewFrame f;
    f.innerWidth = 6000;
    f.innerHeight = 5000;
    const PreviewLayout l = LayoutPreview(1, kA4, f);
    // Overflow plus 30 plus the other bar's thickness.
    ASSERT_TRUE(l.vertical.visible && l.horizontal.visible);
    EXPECT_EQ(l.vertical.maximum, 16840 - 5000 + 30 + 255);
    EXPECT_EQ(l.horizontal.maximum, 11900 - 4995 + 30 + 255);
    EXPECT_EQ(l.vertical.geometry, QRectF(4995 - 255, 0, 255, 5000 - 255));
    EXPECT_EQ(l.horizontal.geometry, QRectF(0, 5000 - 255, 4995 - 255, 255));
    EXPECT_EQ(l.vertical.value, 0);
    EXPECT_EQ(l.horizontal.value, 3452);  // |(4995 - 11900) / 2| = 3452.5, halves to even
    EXPECT_EQ(l.page, QRectF(-3452.5, 0, 11900 - 15, 16840 - 30));
    // Only taller than the window: one bar, no room kept for the other.
    f.innerWidth = 20000;
    const PreviewLayout tall = LayoutPreview(1, kA4, f);
    EXPECT_TRUE(tall.vertical.visible);
    EXPECT_FALSE(tall.horizontal.visible);
    EXPECT_EQ(tall.vertical.maximum, 16840 - 5000 + 30);
    // A maximum beyond 16 bits is not set.
    const PrintPageMetrics huge{0, 0, 60000, 60000, 60000, 60000};
    EXPECT_FALSE(LayoutPreview(1, huge, f).vertical.maximum.has_value());
}

TEST(PreviewLayout, PrintableAreaButtonsAndScrollPositions) {
    const PrintPageMetrics m{360, 240, 11186, 16358, 11906, 16838};
    EXPECT_EQ(PrintableAreaOnSheet(0.5, m), QRectF(180, 120, 5593, 8179));
    EXPECT_EQ(SheetPositionForScroll(0), 15);
    EXPECT_EQ(SheetPositionForScroll(1000), -985);
    struct Case {
        int32_t page, count;
        PreviewButtons expected;
    };
    for (const Case& c : {Case{1, 1, {false, false}}, Case{1, 3, {true, false}},
                          Case{2, 3, {true, true}}, Case{3, 3, {false, true}}})
        EXPECT_EQ(PreviewButtonsFor(c.page, c.count), c.expected) << c.page << "/" << c.count;
}

// --- the preview window ----------------------------------------------------------------------

class PreviewTest : public testing::PdfPrinterTest {
protected:
    void TearDown() override { ViewFrm::SetPassHook(nullptr); }
    // Plays the user: one step per pass of the command loop, starting on the second pass, once
    // the window is up; past the last step (or a runaway) it closes the window.
    void run(std::vector<std::function<void(ViewFrm&)>> steps) {
        auto pass = std::make_shared<size_t>(0);
        ViewFrm::SetPassHook([steps, pass](ViewFrm& v) {
            const size_t i = (*pass)++;
            if (i == 0) return;
            if (i - 1 < steps.size())
                steps[i - 1](v);
            else
                v.Command5->click();
        });
        ed.ShowPrintPreview();
        ViewFrm::SetPassHook(nullptr);
    }
    static QString shownFile(ViewFrm& v) { return v.Page->Draw->loadedFile(); }
};

TEST_F(PreviewTest, OnePageDocument) {
    fill(3);
    bool checked = false;
    run({[&](ViewFrm& v) {
        EXPECT_TRUE(v.isVisible());
        EXPECT_FALSE(v.Command2->isEnabled());
        EXPECT_FALSE(v.Command3->isEnabled());
        EXPECT_EQ(shownFile(v), PageFileName(1));
        EXPECT_FALSE(QFile::exists(PageFileName(2)));
        EXPECT_TRUE(v.windowTitle().startsWith(QStringLiteral("Print preview :")));
        checked = true;
        v.Command5->click();
    }});
    EXPECT_TRUE(checked);
    EXPECT_FALSE(QFile::exists(PageFileName(1)));  // Close deletes the page file
    EXPECT_EQ(ViewFrm::Current(), nullptr);
    EXPECT_TRUE(messages->Shown().empty());
}

TEST_F(PreviewTest, PagingZoomAndScrollingThroughALongDocument) {
    fill(400);
    box->setSelStart(10);
    const QByteArray before = box->textRtf();
    int lastPage = 0;
    std::vector<std::function<void(ViewFrm&)>> steps;
    steps.push_back([](ViewFrm& v) {
        EXPECT_TRUE(v.Command2->isEnabled());
        EXPECT_FALSE(v.Command3->isEnabled());
        v.Command2->click();
    });
    steps.push_back([](ViewFrm& v) {
        EXPECT_EQ(shownFile(v), PageFileName(2));
        EXPECT_TRUE(v.Command2->isEnabled());
        EXPECT_TRUE(v.Command3->isEnabled());
    });
    // Next until it is disabled.
    for (int i = 0; i < 30; ++i)
        steps.push_back([&lastPage](ViewFrm& v) {
            if (v.Command2->isEnabled()) {
                v.Command2->click();
            } else if (lastPage == 0) {
                lastPage = shownFile(v)
                               .mid(shownFile(v).lastIndexOf(QLatin1String("~qep")) + 4, 3)
                               .toInt();
                EXPECT_TRUE(v.Command3->isEnabled());
            }
        });
    steps.push_back([](ViewFrm& v) { v.Command3->click(); });
    steps.push_back([&lastPage](ViewFrm& v) {
        EXPECT_EQ(shownFile(v), PageFileName(lastPage - 1));
        EXPECT_TRUE(v.Command2->isEnabled() && v.Command3->isEnabled());
        // Whole page, then 75 and 100 percent, then whole page again.
        const QString whole = v.windowTitle();
        const double wholeScale = v.PageScale;
        EXPECT_GT(wholeScale, 0);
        v.Command4->click();
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Print preview :75%"));
        v.Command4->click();
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Print preview :100%"));
        EXPECT_EQ(v.PageScale, 1);
        // The full-size page is taller than the window: the vertical bar moves it.
        ASSERT_TRUE(v.VScroll->isVisibleTo(&v));
        EXPECT_EQ(v.VScroll->maximum() > 0, true);
        v.VScroll->setValue(1000);
        EXPECT_EQ(v.Page->y(), -66);  // (15 - 1000) twips at 15 twips a pixel
        // The picture covers the printable area of the sheet, here all of it.
        EXPECT_NEAR(v.Page->Draw->width(), 11900 / 15.0, 1);
        v.Command4->click();
        EXPECT_EQ(v.windowTitle(), whole);
        EXPECT_EQ(v.PageScale, wholeScale);
    });
    run(steps);
    EXPECT_GE(lastPage, 5);
    for (int i = 1; i <= lastPage; ++i) EXPECT_FALSE(QFile::exists(PageFileName(i))) << i;
    EXPECT_EQ(box->textRtf(), before);
    EXPECT_EQ(box->selStart(), 10);
    EXPECT_TRUE(messages->Shown().empty());
}

TEST_F(PreviewTest, OnlyTheSelectionIsPreviewed) {
    box->setText(QStringLiteral("alpha beta gamma"));
    box->setSelStart(6);
    box->setSelLength(4);
    QByteArray page;
    run({[&](ViewFrm& v) {
        QFile f(shownFile(v));
        if (f.open(QIODevice::ReadOnly)) page = f.readAll();
        v.Command5->click();
    }});
    EXPECT_TRUE(page.contains(testing::Utf16("beta")));
    EXPECT_FALSE(page.contains(testing::Utf16("alpha")));
    EXPECT_EQ(box->selStart(), 6);
    EXPECT_EQ(box->selLength(), 4);
}

TEST_F(PreviewTest, PrintFromThePreviewPrintsAndCloses) {
    fill(400);
    int pages = 0;
    printDialog->QueuePrint();
    run({[&](ViewFrm& v) {
        while (QFile::exists(PageFileName(pages + 1))) ++pages;
        v.Command1->click();
    }});
    EXPECT_GE(pages, 5);
    EXPECT_EQ(testing::PdfPages(pdf), pages);
    ASSERT_EQ(printDialog->Shown().size(), 1u);
    EXPECT_EQ(ViewFrm::Current(), nullptr);
    EXPECT_FALSE(QFile::exists(PageFileName(1)));

    // Cancelled in the dialog: the preview closes all the same.
    QFile::remove(pdf);
    printDialog->QueueCancel();
    run({[](ViewFrm& v) { v.Command1->click(); }});
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(ViewFrm::Current(), nullptr);
}

TEST_F(PreviewTest, ClosingTheControlDuringThePreviewEndsIt) {
    auto* other = new RichTextEditor;
    other->ReadProperties({});
    other->SetPrinter(printer);
    other->show();
    other->RTFObj()->setText(QStringLiteral("short"));
    ViewFrm::SetPassHook([other](ViewFrm&) { delete other; });
    other->ShowPrintPreview();  // returns, without touching the control that is gone
    ViewFrm::SetPassHook(nullptr);
    EXPECT_EQ(ViewFrm::Current(), nullptr);
    EXPECT_FALSE(QFile::exists(PageFileName(1)));
}

TEST_F(PreviewTest, NoPrinterLaysThePagesOutForAPdfFile) {
    ed.SetPrinter(nullptr);
    fill(3);
    bool shown = false;
    run({[&](ViewFrm& v) {
        shown = v.isVisible();
        EXPECT_TRUE(QFile::exists(shownFile(v)));
    }});
    EXPECT_TRUE(shown);
    EXPECT_EQ(ViewFrm::Current(), nullptr);
    EXPECT_TRUE(messages->Shown().empty());
}

}  // namespace
}  // namespace korvane::reporteditor
