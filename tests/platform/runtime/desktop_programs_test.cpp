// desktop_programs_test.cpp: the default editor and word processor follow what is installed,
// and the desktop's own program for a new file stands in when nothing of the lists is.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/desktop_programs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace rt = korvane::platform::runtime;

namespace {

// A PATH of one folder holding the programs named, restored at the end.
class FakePath {
public:
    FakePath() : before_(qgetenv("PATH")) { qputenv("PATH", dir_.path().toLocal8Bit()); }
    ~FakePath() { qputenv("PATH", before_); }
    void Install(const QString& program, bool executable = true) {
        QFile f(dir_.path() + u'/' + program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        if (executable)
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ExeOwner);
    }

private:
    QTemporaryDir dir_;
    QByteArray before_;
};

TEST(DesktopPrograms, FirstInstalledOfTheListElseANewFileInTheDesktopsProgram) {
    FakePath path;
    EXPECT_EQ(rt::DefaultTextEditorCommand(), "xdg-open .txt");
    EXPECT_EQ(rt::DefaultWordProcessorCommand(), "xdg-open .odt");
    path.Install("kate");
    path.Install("gedit", false);  // not executable: not a program
    path.Install("abiword");
    EXPECT_EQ(rt::DefaultTextEditorCommand(), "kate");
    EXPECT_EQ(rt::DefaultWordProcessorCommand(), "abiword");
    path.Install("mousepad");
    EXPECT_EQ(rt::DefaultTextEditorCommand(), "mousepad");  // earlier in the list
    EXPECT_EQ(rt::FirstInstalledCommand({"none-such --x", "kate --new"}), "kate --new");
    EXPECT_EQ(rt::FirstInstalledCommand({"none-such"}), "");
}

TEST(DesktopPrograms, NewFileCommandsAreKnownByTheirForm) {
    EXPECT_EQ(rt::NewFileCommandExtension(rt::NewFileCommand(".txt")), ".txt");
    EXPECT_EQ(rt::NewFileCommandExtension("  xdg-open .odt "), ".odt");
    for (const char* other : {"xdg-open", "xdg-open notes.txt", "xdg-open /tmp/.txt", "gedit .txt",
                              "xdg-open .txt more"})
        EXPECT_EQ(rt::NewFileCommandExtension(other), "") << other;
}

}  // namespace
