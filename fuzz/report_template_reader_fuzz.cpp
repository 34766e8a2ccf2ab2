// report_template_reader_fuzz.cpp: fuzz target for the report template engine: a template
// loaded, its fields filled and its blocks repeated, emitted and dropped as an analysis does,
// and the rest closed off.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_files.h"
#include "report/report_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 100000) return 0;
    namespace rp = korvane::report;
    static const bool setUp = [] {
        rp::SetTemplateFolder(korvane::fuzz::InputFolder() + u'/');
        rp::SetTemplateMessageHandler([](const QString&) { std::abort(); });
        return true;
    }();
    (void)setUp;
    // The first byte chooses the order of the engine's operations; the rest is the template.
    const uint8_t plan = size > 0 ? data[0] : 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                           static_cast<qsizetype>(size > 0 ? size - 1 : 0));
    korvane::fuzz::WriteInput(QStringLiteral("fuzz.rtf"), bytes);
    if (!rp::LoadReportTemplate(QStringLiteral("fuzz.rtf"))) std::abort();
    rp::ReportBuffers& b = rp::reportBuffers();
    for (int step = 0; step < 48; ++step) {
        switch ((plan >> (step % 4 * 2)) & 3) {
            case 0: {
                QString name;
                if (rp::FirstPendingField(&name))
                    rp::FillTemplateField(name, QStringLiteral("1.25"));
                break;
            }
            case 1:
                if (step < 8) rp::RepeatTemplateBlock();
                break;
            case 2:
                rp::EmitTemplateBlock();
                break;
            case 3:
                rp::DropTemplateBlock();
                break;
        }
        if (b.TemplateLength != b.TemplateBuffer.size()) std::abort();
    }
    rp::CloseReportText();
    if (!b.ReportOutputBuffer.endsWith(QLatin1String(" }"))) std::abort();
    return 0;
}
