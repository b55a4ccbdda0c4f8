#include "shared/ClientFolders.h"
#include "MessageThread.h"
#include "ScopedEnvironment.h"
#include "TemporaryHome.h"
#include "web/PageZoom.h"

#include <gtest/gtest.h>

namespace
{
// Each of the client's folders is "quorel-client" in its XDG base directory; a variable that is
// unset, empty or no absolute path counts as unset, and the folder is then the default one under
// the home folder.
TEST (ClientFolders, FollowTheXdgBaseDirectories)
{
    TemporaryHome home;

    const struct
    {
        const char* variable;
        juce::File (*folder)();
        const char* fallback;
    } folders[] = {
        { "XDG_CONFIG_HOME", &ClientFolders::config, ".config" },
        { "XDG_DATA_HOME", &ClientFolders::data, ".local/share" },
        { "XDG_CACHE_HOME", &ClientFolders::cache, ".cache" },
    };

    const struct
    {
        const char* what;
        std::optional<std::string> value;
        bool followed;
    } values[] = {
        { "an absolute path", "/srv/operator/base", true },
        { "unset", std::nullopt, false },
        { "empty", "", false },
        { "a relative path", "relative/base", false },
        { "a path that only a shell would expand", "~/base", false },
    };

    for (const auto& f : folders)
    {
        for (const auto& v : values)
        {
            SCOPED_TRACE (std::string (f.variable) + ": " + v.what);
            const ScopedEnvironment environment ({ { f.variable, v.value } });
            const auto expected = v.followed ? juce::File (*v.value).getChildFile ("quorel-client")
                                             : home.folder().getChildFile (f.fallback).getChildFile ("quorel-client");
            EXPECT_EQ (MessageThread::run (f.folder).getFullPathName(), expected.getFullPathName());
        }
    }
}

// The pages' zoom is a setting: it follows XDG_CONFIG_HOME. Earlier versions kept it in
// "~/.config/Quorel Client", whatever the variable said.
TEST (ClientFolders, ThePagesZoomIsASettingAndItsFormerPlaceIsKnown)
{
    TemporaryHome home;
    const ScopedEnvironment environment ({ { "XDG_CONFIG_HOME", home.folder().getChildFile ("settings").getFullPathName().toStdString() } });

    MessageThread::run ([&] {
        EXPECT_EQ (PageZoom::defaultFile(), home.folder().getChildFile ("settings/quorel-client/page-zoom.json"));
        EXPECT_EQ (PageZoom::formerDefaultFile(), home.folder().getChildFile (".config/Quorel Client/page-zoom.json"));
    });
}
} // namespace
