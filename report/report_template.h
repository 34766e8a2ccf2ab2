// report_template.h: the report template engine: a template loaded into TemplateBuffer and
// moved field by field, with its blocks repeated or dropped, into ReportOutputBuffer.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace korvane::report {

// The two program-wide buffers of the section being written. Only one analysis writes at a
// time, from the user-interface thread.
struct ReportBuffers {
    QString TemplateBuffer;      // the unconsumed rest of the loaded template
    int32_t TemplateLength = 0;  // its length in characters, kept beside it
    QString ReportOutputBuffer;  // the fragment built so far
};

ReportBuffers& reportBuffers();

// The folder that holds the templates, ending in "/": the program folder's "Template/"
// unless set (an empty text goes back to it).
QString TemplateFolder();
void SetTemplateFolder(const QString& folder);
// The engine back to its start-up state: the buffers, the template folder, no observer.
void ResetTemplateState();

// Shown when a template is missing: clears the busy pointer and shows the prompt with the
// exclamation icon and the title "Korvane Report Generator". The window layer installs the
// real one; without it the prompt goes to the log.
using TemplateMessageHandler = std::function<void(const QString& prompt)>;
void SetTemplateMessageHandler(TemplateMessageHandler handler);

// The message text for a missing template.
QString MissingTemplatePrompt(const QString& fileName);

// Loads fileName from the template folder into TemplateBuffer (bytes one character each,
// CR LF pairs removed as described below) and empties ReportOutputBuffer. A missing or
// unreadable file shows the message and returns false, leaving both buffers as they were.
bool LoadReportTemplate(const QString& fileName);

// The load-time line break rule on its own: from the start, each CR LF found is removed and
// the next search begins one character after its place, so of adjacent pairs every second
// one stays.
QString RemoveTemplateLineBreaks(QString text);

// When "/*" + name + "/" is pending anywhere (letter case ignored), the text up to the first
// pending field, then value, go to the output and that field is consumed; else nothing.
// Values are RTF and are not escaped (see RtfEscape).
void FillTemplateField(const QString& name, const QString& value);

// Block operations on the first "/bs/" ... matching "/bf/"; nothing without one, and nothing
// when it has no matching finish.
void RepeatTemplateBlock();  // an unmarked copy of the body goes ahead of the block
void DropTemplateBlock();    // the block, markers and body, goes
void EmitTemplateBlock();    // the block is replaced by its body

// Position (1-based) of the last character of the body of the block whose "/bs/" ends at
// position s (1-based), nested blocks paired; a value below s when it has no matching "/bf/".
int32_t FindBlockEnd(int32_t s);

// Appends the rest of the template without its last character, then " }".
void CloseReportText();
// Appends CR LF and "\par".
void AppendReportLineBreak();
// Appends RTF text (escaped by the caller) to the output ahead of the template's rest.
void AppendReportText(const QString& rtf);

// The name of the first pending field ("/*" up to the next "/"); false when none is pending.
bool FirstPendingField(QString* name);

// Watches the engine; the template checker installs one in tests.
class TemplateObserver {
public:
    virtual ~TemplateObserver() = default;
    virtual void Loaded(const QString& fileName, bool ok) = 0;
    // Called before the field is consumed, with the buffer as it stands.
    virtual void Filling(const QString& name, const QString& value) = 0;
    virtual void BlockOperation(const char* operation) = 0;
    // Called before the output is extended, with the buffer as it stands.
    virtual void Closing() = 0;
};
void SetTemplateObserver(TemplateObserver* observer);

}  // namespace korvane::report
