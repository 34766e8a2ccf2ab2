// help_viewer.cpp: the help viewer window and service.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/help/help_viewer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace korvane::platform::help {

namespace {

const int kTopicRole = Qt::UserRole + 1;

}  // namespace

HelpViewerWindow::HelpViewerWindow(HelpMap map)
    : QWidget(nullptr, Qt::Window), map_(std::move(map)) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Korvane Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    tabs_ = new QTabWidget;
    contents_ = new QListWidget;
    for (size_t i = 0; i < map_.topics.size(); ++i) {
        auto* item = new QListWidgetItem(map_.topics[i].title, contents_);
        item->setData(kTopicRole, static_cast<int>(i));
    }
    auto* indexPane = new QWidget;
    indexFilter_ = new QLineEdit;
    indexFilter_->setPlaceholderText(QStringLiteral("Type in the keyword to find"));
    index_ = new QListWidget;
    auto* indexLayout = new QVBoxLayout(indexPane);
    indexLayout->setContentsMargins(0, 0, 0, 0);
    indexLayout->addWidget(indexFilter_);
    indexLayout->addWidget(index_);
    tabs_->addTab(contents_, QStringLiteral("Contents"));
    tabs_->addTab(indexPane, QStringLiteral("Index"));
    page_ = new QTextBrowser;
    page_->setOpenExternalLinks(false);
    page_->setSearchPaths({map_.folder});
    auto* split = new QSplitter;
    split->addWidget(tabs_);
    split->addWidget(page_);
    split->setStretchFactor(1, 3);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(split);
    resize(900, 600);
    FillIndex(QString());

    auto open = [this](QListWidgetItem* item) {
        if (item == nullptr) return;
        const int i = item->data(kTopicRole).toInt();
        if (i >= 0 && static_cast<size_t>(i) < map_.topics.size())
            ShowTopic(&map_.topics[static_cast<size_t>(i)]);
    };
    connect(contents_, &QListWidget::itemActivated, this, open);
    connect(contents_, &QListWidget::itemClicked, this, open);
    connect(index_, &QListWidget::itemActivated, this, open);
    connect(index_, &QListWidget::itemClicked, this, open);
    connect(indexFilter_, &QLineEdit::textChanged, this, &HelpViewerWindow::FillIndex);
    connect(indexFilter_, &QLineEdit::returnPressed, this, [this, open] { open(index_->item(0)); });
}

void HelpViewerWindow::FillIndex(const QString& filter) {
    index_->clear();
    for (const auto& [text, topic] : IndexEntries(map_)) {
        if (!filter.isEmpty() && !text.startsWith(filter, Qt::CaseInsensitive)) continue;
        auto* item = new QListWidgetItem(text, index_);
        item->setData(kTopicRole, static_cast<int>(topic - map_.topics.data()));
    }
}

void HelpViewerWindow::ShowTopic(const HelpTopic* topic) {
    if (topic == nullptr) {
        shownContext_ = 0;
        page_->setHtml(
            map_.loaded
                ? QStringLiteral("<h2>Topic not available</h2><p>The help has no page for this "
                                 "item. Use the Contents or the Index to find a topic.</p>")
                : QStringLiteral("<h2>Help not available</h2><p>The help files could not be "
                                 "found in the program folder.</p>"));
        return;
    }
    shownContext_ = topic->context;
    // A topic that shares its page with others opens at its own section of it.
    QUrl url = QUrl::fromLocalFile(map_.folder + PageFile(*topic));
    if (const QString section = PageSection(*topic); !section.isEmpty()) url.setFragment(section);
    page_->setSource(url);
    for (int i = 0; i < contents_->count(); ++i) {
        const int t = contents_->item(i)->data(kTopicRole).toInt();
        if (&map_.topics[static_cast<size_t>(t)] == topic) contents_->setCurrentRow(i);
    }
}

void HelpViewerWindow::ShowContext(int32_t context) {
    tabs_->setCurrentIndex(0);
    ShowTopic(FindTopic(map_, context));
}

void HelpViewerWindow::ShowIndexTab() {
    tabs_->setCurrentIndex(1);
    if (shownContext_ == 0 && !map_.topics.empty()) ShowTopic(&map_.topics.front());
    indexFilter_->setFocus();
}

HelpViewerService::~HelpViewerService() { CloseAll(); }

HelpViewerWindow* HelpViewerService::Window(const QString& helpFile) const {
    const auto it = windows_.find(helpFile);
    return it == windows_.end() ? nullptr : it->second.data();
}

HelpViewerWindow* HelpViewerService::Open(const QString& helpFile) {
    HelpViewerWindow* w = Window(helpFile);
    if (w == nullptr) {
        w = new HelpViewerWindow(LoadHelpMap(helpFile));
        windows_[helpFile] = w;
    }
    // While a modal dialog is up, a viewer of its own would be blocked by it and could not
    // be read or closed: the viewer then belongs to the dialog, and goes with it.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == w) modal = nullptr;
    if (w->parentWidget() != modal) w->setParent(modal, w->windowFlags() | Qt::Window);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void HelpViewerService::ShowTopic(QWidget*, const QString& helpFile, int32_t context) {
    Open(helpFile)->ShowContext(context);
}

void HelpViewerService::ShowIndex(QWidget*, const QString& helpFile) {
    Open(helpFile)->ShowIndexTab();
}

void HelpViewerService::CloseAll() {
    for (auto& [file, w] : windows_)
        if (w) w->close();
    windows_.clear();
}

}  // namespace korvane::platform::help
