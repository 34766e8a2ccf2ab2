// report_template.cpp: the report template engine.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_template.h"

#include <QFile>
#include <QtGlobal>

#include "platform/runtime/app_folders.h"
#include "platform/runtime/program_state.h"

namespace korvane::report {

namespace {

namespace rt = platform::runtime;

const QString kFieldOpen = QStringLiteral("/*");
const QString kBlockStart = QStringLiteral("/bs/");
const QString kBlockFinish = QStringLiteral("/bf/");

struct EngineState {
    QString templateFolder;
    TemplateMessageHandler messageHandler;
    TemplateObserver* observer = nullptr;
};

EngineState& engine() {
    static EngineState state;
    return state;
}

int find(const QString& text, const QString& what, int from) {
    if (from < 0) from = 0;
    if (from > text.size()) return -1;
    return text.indexOf(what, from, Qt::CaseInsensitive);
}

void updateLength(ReportBuffers& b) {
    b.TemplateLength = static_cast<int32_t>(b.TemplateBuffer.size());
}

// 0-based: index of the first character after the body of the block whose "/bs/" starts at
// p, i.e. the index of its matching "/bf/"; -1 when there is none.
int matchingFinish(const QString& text, int p) {
    const int s = p + 3;  // the last "/" of the block start
    int i = s;
    int j = s;
    do {
        i = find(text, kBlockStart, i + 1);
        j = find(text, kBlockFinish, j + 1);
    } while (i >= 0 && j >= i);
    return j;
}

// The first block of the buffer, or false when there is none or it is not closed.
bool firstBlock(const QString& text, int* start, int* finish) {
    const int p = find(text, kBlockStart, 0);
    if (p < 0) return false;
    const int j = matchingFinish(text, p);
    if (j < p + 4) return false;  // no matching finish: leave a malformed template alone
    *start = p;
    *finish = j;
    return true;
}

void notifyBlock(const char* operation) {
    if (TemplateObserver* o = engine().observer) o->BlockOperation(operation);
}

}  // namespace

ReportBuffers& reportBuffers() {
    static ReportBuffers buffers;
    return buffers;
}

QString TemplateFolder() {
    const QString& folder = engine().templateFolder;
    if (!folder.isEmpty()) return rt::AddTrailingSlash(folder);
    return rt::AddTrailingSlash(rt::ProgramFolder()) + QStringLiteral("Template/");
}

void SetTemplateFolder(const QString& folder) { engine().templateFolder = folder; }

void ResetTemplateState() {
    // The message handler is a binding the program installs once; it stays.
    engine().templateFolder.clear();
    engine().observer = nullptr;
    reportBuffers() = ReportBuffers{};
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered =
    platform::runtime::RegisterStateReset(&ResetTemplateState);
}  // namespace

void SetTemplateMessageHandler(TemplateMessageHandler handler) {
    engine().messageHandler = std::move(handler);
}

QString MissingTemplatePrompt(const QString& fileName) {
    return QStringLiteral("Error: ") + QStringLiteral("could not open template: ") + fileName +
           QStringLiteral(
               ", please check that all Korvane files are present and re-install if not.  "
               "There may also be a problem with file permissions, if so please consult your "
               "network administrator.");
}

QString RemoveTemplateLineBreaks(QString text) {
    int from = 0;
    for (;;) {
        const int k = text.indexOf(QStringLiteral("\r\n"), from);
        if (k < 0) break;
        text.remove(k, 2);
        // The pair that moved into the removed pair's place is skipped.
        from = k + 1;
    }
    return text;
}

bool LoadReportTemplate(const QString& fileName) {
    const QString path = TemplateFolder() + fileName;
    QFile file(path);
    const bool ok = rt::FileExists(path.trimmed()) && file.open(QIODevice::ReadOnly);
    if (!ok) {
        const QString prompt = MissingTemplatePrompt(fileName);
        if (engine().messageHandler)
            engine().messageHandler(prompt);
        else
            qWarning("%s", qPrintable(prompt));
        if (TemplateObserver* o = engine().observer) o->Loaded(fileName, false);
        return false;
    }
    ReportBuffers& b = reportBuffers();
    // One character per byte; the templates are 7-bit RTF, so no code page question arises.
    b.TemplateBuffer = RemoveTemplateLineBreaks(QString::fromLatin1(file.readAll()));
    updateLength(b);
    b.ReportOutputBuffer.clear();
    if (TemplateObserver* o = engine().observer) o->Loaded(fileName, true);
    return true;
}

void FillTemplateField(const QString& name, const QString& value) {
    ReportBuffers& b = reportBuffers();
    if (find(b.TemplateBuffer, kFieldOpen + name + u'/', 0) < 0) return;
    if (TemplateObserver* o = engine().observer) o->Filling(name, value);
    const int a = find(b.TemplateBuffer, kFieldOpen, 0);
    // The named field holds a closing "/" at or after a + 2, so e always exists here.
    const int e = b.TemplateBuffer.indexOf(u'/', a + 2);
    if (a < 0 || e < 0) return;
    b.ReportOutputBuffer += QStringView(b.TemplateBuffer).left(a);
    b.ReportOutputBuffer += value;
    b.TemplateBuffer.remove(0, e + 1);
    updateLength(b);
}

int32_t FindBlockEnd(int32_t s) {
    const QString& text = reportBuffers().TemplateBuffer;
    if (s < 4 || s > text.size()) return -1;
    const int j = matchingFinish(text, static_cast<int>(s) - 4);
    // 1-based position of the character before the finish (0-based j - 1, plus one).
    return j < 0 ? -1 : j;
}

void RepeatTemplateBlock() {
    ReportBuffers& b = reportBuffers();
    int p = 0;
    int j = 0;
    if (!firstBlock(b.TemplateBuffer, &p, &j)) return;
    notifyBlock("repeat");
    b.TemplateBuffer.insert(p, b.TemplateBuffer.mid(p + 4, j - p - 4));
    updateLength(b);
}

void DropTemplateBlock() {
    ReportBuffers& b = reportBuffers();
    int p = 0;
    int j = 0;
    if (!firstBlock(b.TemplateBuffer, &p, &j)) return;
    notifyBlock("drop");
    b.TemplateBuffer.remove(p, j + 4 - p);
    updateLength(b);
}

void EmitTemplateBlock() {
    ReportBuffers& b = reportBuffers();
    int p = 0;
    int j = 0;
    if (!firstBlock(b.TemplateBuffer, &p, &j)) return;
    notifyBlock("emit");
    b.TemplateBuffer.remove(j, 4);
    b.TemplateBuffer.remove(p, 4);
    updateLength(b);
}

void CloseReportText() {
    if (TemplateObserver* o = engine().observer) o->Closing();
    ReportBuffers& b = reportBuffers();
    b.ReportOutputBuffer +=
        QStringView(b.TemplateBuffer).left(qMax<qsizetype>(b.TemplateBuffer.size() - 1, 0));
    b.ReportOutputBuffer += QStringLiteral(" }");
}

void AppendReportLineBreak() { reportBuffers().ReportOutputBuffer += QStringLiteral("\r\n\\par"); }
void AppendReportText(const QString& rtf) { reportBuffers().ReportOutputBuffer += rtf; }

bool FirstPendingField(QString* name) {
    const QString& text = reportBuffers().TemplateBuffer;
    const int a = find(text, kFieldOpen, 0);
    if (a < 0) return false;
    const int e = text.indexOf(u'/', a + 2);
    if (e < 0) return false;
    if (name) *name = text.mid(a + 2, e - a - 2);
    return true;
}

void SetTemplateObserver(TemplateObserver* observer) { engine().observer = observer; }

}  // namespace korvane::report
