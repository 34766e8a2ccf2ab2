// template_checker.h: checks an analysis against its template: every filled name must be the
// next pending field, no field or block marker may be left at the close, and the template
// file must end with the document's closing "}" and nothing after it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include "report/report_template.h"

namespace korvane::report {

// Records what the engine is asked to do while it lives (one at a time). Use:
//   TemplateChecker check;
//   RunTheAnalysis();
//   EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary();
class TemplateChecker final : public TemplateObserver {
public:
    TemplateChecker();
    ~TemplateChecker() override;
    TemplateChecker(const TemplateChecker&) = delete;
    TemplateChecker& operator=(const TemplateChecker&) = delete;

    // Every fault seen, in order; a section loaded but never closed counts as one.
    QStringList Problems() const;
    QString Summary() const { return Problems().join(u'\n'); }
    // The templates loaded and the names filled, in order.
    const QStringList& LoadedTemplates() const { return loaded_; }
    const QStringList& FilledNames() const { return filled_; }
    int ClosedSections() const { return closed_; }

    void Loaded(const QString& fileName, bool ok) override;
    void Filling(const QString& name, const QString& value) override;
    void BlockOperation(const char* operation) override;
    void Closing() override;

private:
    QString current_;
    bool open_ = false;
    QStringList problems_;
    QStringList loaded_;
    QStringList filled_;
    int closed_ = 0;
};

// The faults of a template file: unreadable, not ending in "}" (a trailing line break
// included), a field marker without its closing "/", blocks that do not pair.
QStringList TemplateFileProblems(const QString& path);
// The same for every .rtf file of a folder; each problem names its file.
QStringList TemplateFolderProblems(const QString& folder);

}  // namespace korvane::report
