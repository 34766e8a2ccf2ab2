// image_export_test.cpp: image export: the format table and filter lists, the forced
// extension, the aspect-ratio arithmetic, PNG, JPEG, bitmap and metafile files read back at
// the asked size, failed saves that leave an earlier file alone, and the export window with
// scripted file dialogs and messages.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/image_export.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <cmath>

#include "graphics/image_export_window.h"
#include "platform/chart/chart_control.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/metafile/wmf_player.h"
#include "tests/qt_test_app.h"

namespace korvane::graphics {
namespace {

namespace dlg = platform::dialogs;

// A small chart as the metafile a report would hold (no placeable header).
QByteArray SampleMetafile() {
    platform::chart::ChartControl c;
    c.OpenData(platform::chart::kValueBlock, 1, 10);
    for (int p = 0; p < 10; ++p) c.SetValue(0, p, p * p);
    c.CloseData(platform::chart::kValueBlock);
    c.SetAxisTitle(platform::chart::ChartAxis::Horizontal, QStringLiteral("Week"));
    return c.MetafileBytes();
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteText(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Width, height and FreeImage's own idea of the file's format.
struct ReadBack {
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    int width = 0, height = 0;
    RGBQUAD corner{};
};

ReadBack ReadWithFreeImage(const QString& path) {
    ReadBack r;
    const QByteArray name = QFile::encodeName(path);
    r.format = FreeImage_GetFileType(name.constData(), 0);
    if (r.format == FIF_UNKNOWN) return r;
    FIBITMAP* dib = FreeImage_Load(r.format, name.constData(), 0);
    if (dib == nullptr) return r;
    r.width = int(FreeImage_GetWidth(dib));
    r.height = int(FreeImage_GetHeight(dib));
    FreeImage_GetPixelColor(dib, 0, 0, &r.corner);
    FreeImage_Unload(dib);
    return r;
}

TEST(ImageExport, FormatTableAndFilterOrder) {
    EXPECT_EQ(ImageFormatInfo(ImageFormat::Png).extension, "png");
    EXPECT_EQ(ImageFormatInfo(ImageFormat::Jpeg).extension, "jpg");
    EXPECT_EQ(ImageFormatInfo(ImageFormat::Bitmap).extension, "bmp");
    EXPECT_EQ(ImageFormatInfo(ImageFormat::Metafile).extension, "wmf");
    EXPECT_TRUE(ImageFormatInfo(ImageFormat::Jpeg).compressionEnabled);
    EXPECT_FALSE(ImageFormatInfo(ImageFormat::Bitmap).compressionEnabled);
    EXPECT_TRUE(ImageFormatInfo(ImageFormat::Bitmap).sizeEnabled);
    EXPECT_FALSE(ImageFormatInfo(ImageFormat::Metafile).sizeEnabled);
    const QString all = QStringLiteral("|All formats|*.png;*.jpeg;*.jpg;*.bmp;*.wmf");
    const QString png = "PNG|*.png", jpg = "JPEG|*.jpg;*.jpeg", bmp = "Windows Bitmap|*.bmp",
                  wmf = "Windows Metafile|*.wmf";
    EXPECT_EQ(ImageExportFilter(ImageFormat::Png), png + "|" + jpg + "|" + bmp + "|" + wmf + all);
    EXPECT_EQ(ImageExportFilter(ImageFormat::Jpeg), jpg + "|" + png + "|" + bmp + "|" + wmf + all);
    EXPECT_EQ(ImageExportFilter(ImageFormat::Bitmap),
              bmp + "|" + png + "|" + jpg + "|" + wmf + all);
    EXPECT_EQ(ImageExportFilter(ImageFormat::Metafile),
              wmf + "|" + png + "|" + jpg + "|" + bmp + all);
}

TEST(ImageExport, ForcedExtension) {
    const struct {
        const char* chosen;
        const char* extension;
        const char* expected;
    } rows[] = {
        {"/d/graph.jpeg", "jpg", "/d/graph.jpeg.jpg"},
        {"/d/graph", "png", "/d/graph.png"},
        {"/d/graph.bmp", "png", "/d/graph.png"},
        {"/d/graph.PNG", "png", "/d/graph.png"},
        {"/d/graph.", "png", "/d/graph..png"},
        // A "." in a folder name is not the file's extension: the file stays in its folder.
        {"/d/a.b/c", "png", "/d/a.b/c.png"},
        {"/d/old.bak/graph", "wmf", "/d/old.bak/graph.wmf"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(
            ForceImageExtension(QString::fromLatin1(r.chosen), QString::fromLatin1(r.extension)),
            QString::fromLatin1(r.expected));
}

TEST(ImageExport, LinkedSizeBoxes) {
    const double aspect = 800.0 / 600.0;
    EXPECT_EQ(HeightForWidth(QStringLiteral("400"), aspect), 300);
    EXPECT_EQ(WidthForHeight(QStringLiteral("301"), aspect), 401);  // 401.33 rounded down
    EXPECT_EQ(HeightForWidth(QStringLiteral("401"), aspect), 300);  // 300.75 rounded down
    EXPECT_EQ(HeightForWidth(QStringLiteral("12px"), 1.0), 12);
    EXPECT_EQ(HeightForWidth(QStringLiteral("abc"), aspect), 0);
    EXPECT_EQ(HeightForWidth(QStringLiteral("400"), 0.0), 0);
    EXPECT_EQ(LeadingNumber(QStringLiteral(" 250 x")), 250);
}

TEST(ImageExport, NaturalSizeFromThePicture) {
    const QByteArray wmf = SampleMetafile();
    // 1132 x 800 units at 210 per inch.
    const QSize hi = MetafileSizeHiMetric(wmf);
    EXPECT_EQ(hi, QSize(13692, 9676));
    EXPECT_EQ(MetafileSizeHiMetric(wmf, QSize(5000, 4000)), QSize(5000, 4000));
    EXPECT_EQ(MetafilePixelSize(QSize(21167, 15875), 96, 96), QSize(800, 600));
    EXPECT_EQ(MetafileSizeHiMetric(QByteArray("junk")), QSize());
}

TEST(ImageExport, FilesReadBackAtTheAskedSize) {
    korvane::testing::EnsureApp();
    QTemporaryDir dir;
    const QByteArray wmf = SampleMetafile();
    const struct {
        const char* name;
        FREE_IMAGE_FORMAT format;
        QSize size;
    } rows[] = {
        {"g.png", FIF_PNG, QSize(400, 300)},
        {"g.jpg", FIF_JPEG, QSize(640, 452)},
        {"g.bmp", FIF_BMP, QSize(123, 77)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = dir.filePath(QString::fromLatin1(r.name));
        ASSERT_TRUE(WriteGraphImage(wmf, {}, path, r.size, 80));
        const ReadBack back = ReadWithFreeImage(path);
        EXPECT_EQ(back.format, r.format);
        EXPECT_EQ(back.width, r.size.width());
        EXPECT_EQ(back.height, r.size.height());
        // The chart's white background reaches the corner (JPEG within its loss).
        EXPECT_GE(int(back.corner.rgbRed), 240);
        EXPECT_GE(int(back.corner.rgbBlue), 240);
    }
    // The metafile as it stands, with a placeable header giving its size.
    const QString path = dir.filePath(QStringLiteral("g.wmf"));
    ASSERT_TRUE(WriteGraphImage(wmf, {}, path, QSize(1, 1), 80));
    const QByteArray written = ReadAll(path);
    const auto picture = platform::metafile::WmfPicture::fromBytes(written);
    ASSERT_TRUE(picture.isValid());
    EXPECT_TRUE(picture.placeable());
    EXPECT_EQ(picture.bounds(), QRect(0, 0, 1132, 800));
    EXPECT_EQ(picture.sizeHiMetric(), QSize(13692, 9676));
    EXPECT_EQ(written.mid(22), wmf);
    // JPEG quality reaches the file: a lower quality gives a smaller file.
    const QString small = dir.filePath(QStringLiteral("s.jpg")),
                  large = dir.filePath(QStringLiteral("l.jpg"));
    ASSERT_TRUE(WriteGraphImage(wmf, {}, small, QSize(400, 300), 10));
    ASSERT_TRUE(WriteGraphImage(wmf, {}, large, QSize(400, 300), 100));
    EXPECT_LT(QFile(small).size(), QFile(large).size());
}

TEST(ImageExport, FailedSavesWriteNothingAndKeepEarlierFiles) {
    korvane::testing::EnsureApp();
    QTemporaryDir dir;
    const QByteArray wmf = SampleMetafile();
    const QString png = dir.filePath(QStringLiteral("keep.png"));
    WriteText(png, "earlier file");
    EXPECT_FALSE(WriteGraphImage(wmf, {}, png, QSize(0, 300), 80));        // no size
    EXPECT_FALSE(WriteGraphImage(wmf, {}, png, QSize(50000, 50000), 80));  // absurd size
    EXPECT_FALSE(WriteGraphImage(QByteArray("not a metafile"), {}, png, QSize(40, 30), 80));
    EXPECT_EQ(ReadAll(png), "earlier file");
    const QString wmfPath = dir.filePath(QStringLiteral("keep.wmf"));
    WriteText(wmfPath, "earlier file");
    EXPECT_FALSE(WriteGraphImage(QByteArray("junk"), {}, wmfPath, QSize(40, 30), 80));
    EXPECT_EQ(ReadAll(wmfPath), "earlier file");
    EXPECT_FALSE(
        WriteGraphImage(wmf, {}, dir.filePath(QStringLiteral("g.gif")), QSize(40, 30), 80));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("g.gif"))));
    EXPECT_FALSE(
        WriteGraphImage(wmf, {}, dir.filePath(QStringLiteral("none/g.png")), QSize(40, 30), 80));
}

class ImageExportWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        korvane::testing::EnsureApp();
        const QScreen* screen = QGuiApplication::primaryScreen();
        dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
        // A picture of 800 x 600 screen pixels.
        hiMetric =
            QSize(int(std::lround(800 * 2540.0 / dpi)), int(std::lround(600 * 2540.0 / dpi)));
        dlg::FileDialogRequest() = dlg::FileDialogRequestRecord{};
        dlg::SetDataFolder(dir.path());
    }
    void TearDown() override { dlg::SetDataFolder(QString()); }
    double dpi = 96;
    QSize hiMetric;
    QTemporaryDir dir;
    dlg::ScopedScriptedFileDialogs files;
    dlg::ScopedScriptedMessages messages;
};

TEST_F(ImageExportWindowTest, SizeBoxesFollowTheAspectRatioOnlyWhenAsked) {
    ImageExportWindow w(SampleMetafile(), hiMetric);
    w.Activate();
    ASSERT_EQ(w.NaturalPixels(), QSize(800, 600));
    EXPECT_EQ(w.iWidth->text(), "800");
    EXPECT_EQ(w.iHeight->text(), "600");
    w.iWidth->setText(QStringLiteral("400"));
    EXPECT_EQ(w.iHeight->text(), "300");
    w.iHeight->setText(QStringLiteral("301"));
    EXPECT_EQ(w.iWidth->text(), "401");
    w.ratio->setChecked(false);
    w.iWidth->setText(QStringLiteral("100"));
    EXPECT_EQ(w.iHeight->text(), "301");
}

TEST_F(ImageExportWindowTest, FormatChoiceSetsTheFramesAndTheirControls) {
    ImageExportWindow w(SampleMetafile(), hiMetric);
    EXPECT_EQ(w.Format(), ImageFormat::Png);
    const struct {
        ImageFormat format;
        bool size, compression;
    } rows[] = {{ImageFormat::Metafile, false, false},
                {ImageFormat::Bitmap, true, false},
                {ImageFormat::Jpeg, true, true},
                {ImageFormat::Png, true, true}};
    for (const auto& r : rows) {
        w.ChooseFormat(r.format);
        EXPECT_EQ(w.fSize->isEnabled(), r.size);
        EXPECT_EQ(w.iWidth->isEnabled(), r.size);
        EXPECT_EQ(w.ratio->isEnabled(), r.size);
        EXPECT_EQ(w.fComp->isEnabled(), r.compression);
        EXPECT_EQ(w.comp->isEnabled(), r.compression);
        EXPECT_EQ(dlg::FileDialogRequest().DefaultExtension, ImageFormatInfo(r.format).extension);
    }
}

TEST_F(ImageExportWindowTest, ExportAsksForTheNameAndWritesTheChosenFormat) {
    ImageExportWindow w(SampleMetafile(), hiMetric);
    w.Activate();
    w.iWidth->setText(QStringLiteral("400"));

    // Cancel: the window stays with its settings, nothing is written.
    files->QueueCancel();
    EXPECT_FALSE(w.ExportClicked());
    EXPECT_EQ(w.iHeight->text(), "300");
    ASSERT_EQ(files->Shown().size(), 1u);
    const dlg::FileDialogShown& shown = files->Shown()[0];
    EXPECT_EQ(shown.title, "Save Graphic As");
    EXPECT_EQ(shown.action, dlg::kFileDialogSave);
    EXPECT_EQ(shown.helpContext, 220554);
    EXPECT_EQ(shown.fileName, "*.png");
    EXPECT_EQ(shown.folder, dir.path());
    EXPECT_EQ(shown.nameFilters.value(0), "PNG (*.png)");

    // graph.bmp typed while PNG is selected: the typed type wins, as in every save dialog, and
    // the window shows it.
    files->QueueChoice(dir.filePath(QStringLiteral("graph.bmp")));
    EXPECT_TRUE(w.ExportClicked());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("graph.png"))));
    const ReadBack bmp = ReadWithFreeImage(dir.filePath(QStringLiteral("graph.bmp")));
    EXPECT_EQ(bmp.format, FIF_BMP);
    EXPECT_EQ(bmp.width, 400);
    EXPECT_EQ(bmp.height, 300);
    EXPECT_EQ(w.Format(), ImageFormat::Bitmap);
    EXPECT_EQ(dlg::FileDialogRequest().FilePattern, "graph.bmp");
    EXPECT_TRUE(messages->Shown().empty());

    // A name without an extension takes the entry the dialog ended on (here the second, PNG,
    // after the chosen Bitmap).
    files->QueueChoice(dir.filePath(QStringLiteral("plain")), 2);
    EXPECT_TRUE(w.ExportClicked());
    EXPECT_EQ(ReadWithFreeImage(dir.filePath(QStringLiteral("plain.png"))).format, FIF_PNG);
    EXPECT_EQ(w.Format(), ImageFormat::Png);

    // Each typed extension of a type written, in either case, against another chosen format.
    const struct {
        const char* name;
        FREE_IMAGE_FORMAT format;
    } typedNames[] = {
        {"t1.PNG", FIF_PNG}, {"t2.jpg", FIF_JPEG}, {"t3.jpeg", FIF_JPEG}, {"t4.Bmp", FIF_BMP}};
    for (const auto& t : typedNames) {
        w.ChooseFormat(ImageFormat::Metafile);
        files->QueueChoice(dir.filePath(QString::fromLatin1(t.name)));
        EXPECT_TRUE(w.ExportClicked()) << t.name;
        EXPECT_EQ(ReadWithFreeImage(dir.filePath(QString::fromLatin1(t.name))).format, t.format)
            << t.name;
    }
    files->QueueChoice(dir.filePath(QStringLiteral("t5.wmf")));
    EXPECT_TRUE(w.ExportClicked());
    EXPECT_TRUE(
        platform::metafile::WmfPicture::fromBytes(ReadAll(dir.filePath(QStringLiteral("t5.wmf"))))
            .isValid());
    EXPECT_TRUE(messages->Shown().empty());

    // Metafile: written unchanged whatever the size boxes say.
    w.ChooseFormat(ImageFormat::Metafile);
    files->QueueChoice(dir.filePath(QStringLiteral("graph")));
    EXPECT_TRUE(w.ExportClicked());
    const auto picture = platform::metafile::WmfPicture::fromBytes(
        ReadAll(dir.filePath(QStringLiteral("graph.wmf"))));
    ASSERT_TRUE(picture.isValid());
    // The header's one whole number of units per inch gives the width to within half a unit
    // in 136; the height keeps the metafile's own proportions.
    EXPECT_NEAR(picture.sizeHiMetric().width(), hiMetric.width(), hiMetric.width() * 0.005);
    EXPECT_EQ(picture.bounds(), QRect(0, 0, 1132, 800));
}

// A typed extension of no type written is changed only when the user says so, the dialog saying
// what it will write; a file found under the name written is replaced only when confirmed.
TEST_F(ImageExportWindowTest, ANameChangedFromTheTypedOneIsAskedFirst) {
    ImageExportWindow w(SampleMetafile(), hiMetric);
    w.Activate();
    const QString gif = dir.filePath(QStringLiteral("graph.gif"));
    const QString png = dir.filePath(QStringLiteral("graph.png"));
    files->QueueChoice(gif);
    messages->Queue(dlg::kResultNo);
    EXPECT_FALSE(w.ExportClicked());
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "graph.gif names no type a graph is saved as (.png, .jpg, .bmp or .wmf).\r\nSave "
              "it as PNG in " +
                  png + "?");
    EXPECT_FALSE(QFile::exists(png));
    EXPECT_FALSE(QFile::exists(gif));

    files->QueueChoice(gif);
    messages->Queue(dlg::kResultYes);
    EXPECT_TRUE(w.ExportClicked());
    EXPECT_EQ(ReadWithFreeImage(png).format, FIF_PNG);

    // Now graph.png is there: the question says it is replaced, and No keeps it.
    WriteText(png, "someone else's picture");
    files->QueueChoice(gif);
    messages->Queue(dlg::kResultNo);
    EXPECT_FALSE(w.ExportClicked());
    ASSERT_EQ(messages->Shown().size(), 3u);
    EXPECT_TRUE(messages->Shown()[2].prompt.endsWith("\r\nThe file there now is replaced."));
    EXPECT_EQ(ReadAll(png), "someone else's picture");

    // A name with no extension gets the format's: an existing file is replaced when confirmed.
    files->QueueChoice(dir.filePath(QStringLiteral("graph")));
    messages->Queue(dlg::kResultNo);
    EXPECT_FALSE(w.ExportClicked());
    ASSERT_EQ(messages->Shown().size(), 4u);
    EXPECT_EQ(messages->Shown()[3].prompt, png + " already exists.\r\nDo you want to replace it?");
    EXPECT_EQ(ReadAll(png), "someone else's picture");
    files->QueueChoice(dir.filePath(QStringLiteral("graph")));
    messages->Queue(dlg::kResultYes);
    EXPECT_TRUE(w.ExportClicked());
    EXPECT_EQ(ReadWithFreeImage(png).format, FIF_PNG);

    // The name the user chose and the dialog confirmed is written without a further question.
    messages->ClearShown();
    files->QueueChoice(png);
    EXPECT_TRUE(w.ExportClicked());
    EXPECT_TRUE(messages->Shown().empty());
}

}  // namespace
// Every save that fails or is refused says so, naming the file, and the window stays for
// another name: a folder that is not there, and a link another user planted in a folder open
// to everyone (the link's file is not written).
TEST_F(ImageExportWindowTest, AFailedOrRefusedSaveSaysSoNamingTheFile) {
    ImageExportWindow w(SampleMetafile(), hiMetric);
    w.Activate();
    const QString missing = dir.filePath(QStringLiteral("none/graph.png"));
    files->QueueChoice(missing);
    EXPECT_FALSE(w.ExportClicked());
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, QStringLiteral("Cannot write ") + missing +
                                               QStringLiteral(": No such file or directory"));
    EXPECT_EQ(messages->Shown()[0].caption, "Save Graphic As");
    EXPECT_NE(w.result(), QDialog::Accepted);

    QTemporaryDir shared;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString target = dir.filePath(QStringLiteral("private.png"));
    WriteText(target, "the user's own file");
    const QString link = shared.filePath(QStringLiteral("graph.png"));
    ASSERT_TRUE(QFile::link(target, link));
    if (::lchown(QFile::encodeName(link).constData(), 54321, gid_t(-1)) != 0)
        GTEST_SKIP() << "a link of another user needs root";
    files->QueueChoice(link);
    EXPECT_FALSE(w.ExportClicked());
    ASSERT_EQ(messages->Shown().size(), 2u);
    EXPECT_TRUE(messages->Shown()[1].prompt.startsWith(QStringLiteral("Cannot write ") + link))
        << messages->Shown()[1].prompt.toStdString();
    EXPECT_TRUE(messages->Shown()[1].prompt.contains(QStringLiteral("symbolic link")));
    EXPECT_EQ(ReadAll(target), "the user's own file");
}

}  // namespace korvane::graphics
