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

    // What the binary links (found by dpkg-shlibdeps) and what the framework opens at run time,
    // by their runtime packages only.
    for (const auto* needed : { "libc6", "libstdc++6", "libfreetype6", "libgtk-3-0", "libwebkit2gtk-4.1-0",
                                "libjavascriptcoregtk-4.1-0", "libsoup-3.0-0", "libx11-6", "libxrandr2" })
        EXPECT_TRUE (depends.contains (needed)) << needed << " in " << depends;

    EXPECT_FALSE (depends.contains ("-dev")) << depends;
}

TEST_F (DebianPackage, HoldsTheClientItsDesktopEntryIconAndLicence)
{
    const auto files = run ({ "/usr/bin/dpkg-deb", "-c", package.getFullPathName().toStdString() });

    for (const auto* path : { "./usr/bin/quorel-client", "./usr/share/applications/quorel-client.desktop",
                              "./usr/share/icons/hicolor/scalable/apps/quorel-client.svg", "./usr/share/doc/quorel-client/copyright",
                              "./usr/share/doc/quorel-client/LICENSE", "./usr/lib/quorel-client/libwebkit2gtk-4.1.so -> " })
        EXPECT_TRUE (files.contains (path)) << path;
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

    // The web engine's unversioned names lead to the runtime libraries.
    for (auto& link : root.getChildFile ("usr/lib/quorel-client").findChildFiles (juce::File::findFiles, false))
        EXPECT_TRUE (link.getLinkedTarget().existsAsFile()) << link.getFileName();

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

    RunningClient client (home, start);
    ASSERT_TRUE (client.waitForWindow().has_value());
    EXPECT_TRUE (director.waitForEvent ("page-report", 20s).isObject()) << "the unpacked client loads the stored page";

    EXPECT_EQ (client.quit(), std::optional<int> (0));
}
} // namespace
