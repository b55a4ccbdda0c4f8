#include "DirectorSimulator.h"
#include "RunningClient.h"
#include "shared/PropertyIDs.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{
// The Debian package that test.sh builds with CPack before the tests run.
const juce::File package { QUOREL_PACKAGE_PATH };

juce::String run (std::vector<std::string> arguments)
{
    ChildProcess process ({ std::move (arguments), {}, false });
    process.waitForExit (30s);
    process.waitForEndOfOutput (10s);
    juce::StringArray lines;

    for (const auto& line : process.outputLines())
        lines.add (juce::String::fromUTF8 (line.c_str()));

    return lines.joinIntoString ("\n");
}

juce::String field (const juce::String& name)
{
    return run ({ "/usr/bin/dpkg-deb", "-f", package.getFullPathName().toStdString(), name.toStdString() }).trim();
}

class DebianPackage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (package.existsAsFile()) << package.getFullPathName() << " is built by test.sh (cpack in the build folder)";
    }
};

TEST_F (DebianPackage, SaysWhatItIsAndNeeds)
{
    EXPECT_EQ (field ("Package"), "quorel-client");
    EXPECT_EQ (field ("Version"), QUOREL_VERSION);
    EXPECT_TRUE (field ("Description").startsWith ("Finds Quorel Director sessions"));

    const auto depends = field ("Depends");

    // What the programs link (found by dpkg-shlibdeps) and what the framework opens at run time,
    // by their runtime packages only.
    for (const auto* needed : { "libc6", "libstdc++6", "libfreetype6", "libgtk-3-0", "libwebkit2gtk-4.1-0",
                                "libjavascriptcoregtk-4.1-0", "libsoup-3.0-0", "libx11-6", "libxrandr2", "xdg-utils" })
        EXPECT_TRUE (depends.contains (needed)) << needed << " in " << depends;

    EXPECT_FALSE (depends.contains ("-dev")) << depends;

    // Each package once.
    juce::StringArray names;

    for (const auto& entry : juce::StringArray::fromTokens (depends, ",", {}))
        names.add (entry.trim().upToFirstOccurrenceOf (" ", false, false));

    names.sort (false);
    const auto count = names.size();
    names.removeDuplicates (false);
    EXPECT_EQ (names.size(), count) << depends;

    // What it says it takes on disk is what it holds (its files, and its folders at the 4 KiB a
    // folder takes, in KiB).
    const auto listing = run ({ "/usr/bin/dpkg-deb", "-c", package.getFullPathName().toStdString() });
    juce::int64 bytes = 0;

    for (const auto& line : juce::StringArray::fromLines (listing))
    {
        auto columns = juce::StringArray::fromTokens (line, true);
        columns.removeEmptyStrings();
        bytes += line.startsWithChar ('d') ? 4096 : columns[2].getLargeIntValue();
    }

    EXPECT_NEAR (field ("Installed-Size").getLargeIntValue(), bytes / 1024, 64);
}

TEST_F (DebianPackage, LintianFindsNoErrorOrWarningAndOnlyExpectedNotes)
{
    if (! juce::File ("/usr/bin/lintian").existsAsFile())
        GTEST_SKIP() << "lintian is not installed (./test.sh installs it)";

    ChildProcess lintian ({ { "/usr/bin/lintian", "--fail-on", "error,warning", "--display-info", "--tag-display-limit", "0", package.getFullPathName().toStdString() } });
    const auto status = lintian.waitForExit (std::chrono::minutes (5));
    lintian.waitForEndOfOutput (10s);
    juce::StringArray lines;

    for (const auto& line : lintian.outputLines())
        lines.add (line);

    EXPECT_EQ (status, std::optional<int> (0)) << lines.joinIntoString ("\n");

    // The notes that stay: the licence's full text beside the copyright file (Debian has no copy
    // of the AGPL to point to), and no fortified calls in the tests' debug build.
    const juce::StringArray expected { "extra-license-file", "hardening-no-fortify-functions" };

    for (const auto& line : lines)
    {
        if (line.startsWith ("I: "))
        {
            EXPECT_TRUE (expected.contains (line.fromFirstOccurrenceOf (": ", false, false).fromFirstOccurrenceOf (": ", false, false).upToFirstOccurrenceOf (" ", false, false))) << line;
        }
    }
}

TEST_F (DebianPackage, HoldsTheClientItsDesktopEntryIconAndLicence)
{
    const auto files = run ({ "/usr/bin/dpkg-deb", "-c", package.getFullPathName().toStdString() });

    for (const auto* path : { "./usr/bin/quorel-client", "./usr/share/applications/quorel-client.desktop",
                              "./usr/share/icons/hicolor/scalable/apps/quorel-client.svg", "./usr/share/doc/quorel-client/copyright",
                              "./usr/share/doc/quorel-client/LICENSE", "./usr/share/doc/quorel-client/changelog.gz",
                              "./usr/share/man/man1/quorel-client.1.gz", "./usr/lib/systemd/user/quorel-client-show.service",
                              "./usr/share/doc/quorel-client/examples/quorel-client-show.desktop" })
        EXPECT_TRUE (files.contains (path)) << path;

    TemporaryHome home;
    const auto root = home.folder().getChildFile ("unpacked");
    run ({ "/usr/bin/dpkg-deb", "-x", package.getFullPathName().toStdString(), root.getFullPathName().toStdString() });

    // The icon also as pictures in the theme's sizes, for what shows no SVG: the drawing's dark
    // face at the centre.
    for (const auto size : { 16, 22, 24, 32, 48, 64, 128, 256 })
    {
        SCOPED_TRACE (size);
        const auto name = juce::String (size) + "x" + juce::String (size);
        const auto icon = juce::ImageFileFormat::loadFrom (root.getChildFile ("usr/share/icons/hicolor/" + name + "/apps/quorel-client.png"));
        ASSERT_TRUE (icon.isValid());
        EXPECT_EQ (icon.getWidth(), size);
        EXPECT_EQ (icon.getHeight(), size);
        EXPECT_EQ (icon.getPixelAt (size / 2, size / 2 - size / 8).getAlpha(), 255);
    }

    // The program carries no debug information, nor the build tools' names.
    const auto program = root.getChildFile ("usr/bin/quorel-client").getFullPathName().toStdString();
    EXPECT_FALSE (run ({ "/usr/bin/file", program }).contains ("not stripped"));
    const auto sections = run ({ "/usr/bin/readelf", "--section-headers", "--wide", program });
    EXPECT_FALSE (sections.contains (" .comment ")) << sections;

    // Built with Debian's hardening: position-independent, its relocations read-only and bound at
    // start (-z relro -z now), stack protection. (Fortified calls need an optimised build: the
    // release package has them, the tests' own debug build cannot.)
    const auto header = run ({ "/usr/bin/readelf", "--file-header", "--program-headers", "--dynamic", "--wide", program });
    EXPECT_TRUE (header.contains ("DYN (Position-Independent Executable file)"));
    EXPECT_TRUE (header.contains ("GNU_RELRO"));
    EXPECT_TRUE (header.contains ("BIND_NOW"));
    const auto symbols = run ({ "/usr/bin/readelf", "--dyn-syms", "--wide", program });
    EXPECT_TRUE (symbols.contains ("__stack_chk_fail"));
}

TEST_F (DebianPackage, TheUnpackedClientRunsAndShowsPages)
{
    TemporaryHome home;
    const auto root = home.folder().getChildFile ("unpacked");
    run ({ "/usr/bin/dpkg-deb", "-x", package.getFullPathName().toStdString(), root.getFullPathName().toStdString() });

    const auto desktop = root.getChildFile ("usr/share/applications/quorel-client.desktop").loadFileAsString();
    EXPECT_TRUE (desktop.contains ("\nName=Quorel Client\n"));
    EXPECT_TRUE (desktop.contains ("\nStartupWMClass=Quorel Client\n"));
    EXPECT_TRUE (desktop.contains ("\nExec=quorel-client\n"));

    // Show mode's user unit and example autostart entry start this client, in show mode.
    EXPECT_TRUE (root.getChildFile ("usr/lib/systemd/user/quorel-client-show.service").loadFileAsString().contains ("\nExecStart=/usr/bin/quorel-client --show\n"));
    EXPECT_TRUE (root.getChildFile ("usr/share/doc/quorel-client/examples/quorel-client-show.desktop").loadFileAsString().contains ("\nExec=quorel-client --show\n"));

    home.storePageToReopen ("http://127.0.0.1:51561");
    DirectorSimulator director ({ "--quiet" });
    ASSERT_TRUE (director.waitForEvent ("http-listening", 10s).isObject());

    // Started as the desktop menu starts it: the entry's Exec line, found on PATH, from the home
    // folder.
    const auto exec = juce::StringArray::fromTokens (desktop.fromFirstOccurrenceOf ("\nExec=", false, false).upToFirstOccurrenceOf ("\n", false, false), false);
    ASSERT_FALSE (exec.isEmpty());
    RunningClient::Start start;
    start.program = exec[0].toStdString();

    for (int i = 1; i < exec.size(); ++i)
        start.arguments.push_back (exec[i].toStdString());

    start.environment["PATH"] = root.getChildFile ("usr/bin").getFullPathName().toStdString() + ":/usr/bin:/bin";
    start.workingDirectory = home.folder().getFullPathName().toStdString();

    start.readLog = true;

    RunningClient client (home, start);
    ASSERT_TRUE (client.waitForWindow().has_value());
    EXPECT_TRUE (director.pageReported ("loaded", 20s)) << "the unpacked client loads the stored page";

    // Its web view is the package's own private program, found where the package puts it.
    const auto child = client.webChild();
    ASSERT_TRUE (child.has_value());
    EXPECT_EQ (juce::File ("/proc/" + juce::String (*child) + "/exe").getLinkedTarget(), root.getChildFile ("usr/lib/quorel-client/quorel-client-web"));

    EXPECT_EQ (client.quit(), std::optional<int> (0));
}
} // namespace
