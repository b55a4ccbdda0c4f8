/*
 * Saves the engine's downloads in the user's download folder and reports each end. started applies
 * DownloadLimit, then either cancels the download or connects its decide-destination, finished and
 * failed signals. decideDestination makes the folder and picks a free name. It records the path in
 * underWay and on the download under destinationKey, and report reads it back once. underWay keeps
 * two downloads under way from getting the same name before either file exists.
 */
#include "Downloads.h"

#include "DownloadName.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The key under which each download carries its destination path; report treats its absence as an
// end already reported.
const char* destinationKey = "quorel-destination";
}

Downloads::Downloads (WebKitWebContext* context, ParentChannel& channelToUse, mode_t umaskToUse)
    : channel (channelToUse), userUmask (umaskToUse)
{
    g_signal_connect (context, "download-started", G_CALLBACK (started), this);
}

bool Downloads::isDownload (WebKitResponsePolicyDecision* decision)
{
    auto* response = webkit_response_policy_decision_get_response (decision);
    auto* headers = webkit_uri_response_get_http_headers (response);
    // A response may have no headers at all.
    const char* disposition = headers != nullptr ? soup_message_headers_get_one (headers, "Content-Disposition") : nullptr;

    if (disposition != nullptr)
    {
        while (*disposition == ' ' || *disposition == '\t')
            ++disposition;

        // Leading blanks skipped, case ignored: "Attachment; filename=a.txt" counts.
        if (g_ascii_strncasecmp (disposition, "attachment", 10) == 0)
            return true;
    }

    // Without an attachment header, only a type the view cannot show is saved.
    return ! webkit_response_policy_decision_is_mime_type_supported (decision);
}

std::string Downloads::folder()
{
    const auto* special = g_get_user_special_dir (G_USER_DIRECTORY_DOWNLOAD);
    const std::string home = g_get_home_dir();

    // GLib names the home folder itself where the user has no download folder.
    if (special != nullptr && home != special)
        return special;

    return home + "/Downloads";
}

void Downloads::started (WebKitWebContext*, WebKitDownload* download, gpointer self)
{
    auto& downloads = *static_cast<Downloads*> (self);
    const auto verdict = downloads.limit.ask ((std::uint32_t) (g_get_monotonic_time() / 1000));

    if (verdict != DownloadLimit::Verdict::save)
    {
        // Only the first refusal of a burst is told: within one minute, the 11th download is
        // reported, the 12th and later are only cancelled.
        if (verdict == DownloadLimit::Verdict::refuseAndTell)
            downloads.channel.send ({ WebViewKind::downloadFinished, { WebViewMessage::sendable (folder()), "the page started more than " + std::to_string (DownloadLimit::perMinute) + " downloads within a minute" } });

        webkit_download_cancel (download);
        return;
    }

    g_signal_connect (download, "decide-destination", G_CALLBACK (decideDestination), self);
    g_signal_connect (download, "finished", G_CALLBACK (finished), self);
    g_signal_connect (download, "failed", G_CALLBACK (failed), self);
}

gboolean Downloads::decideDestination (WebKitDownload* download, gchar* suggestedName, gpointer self)
{
    auto& downloads = *static_cast<Downloads*> (self);
    const auto where = folder();

    // A download folder made here is the user's, like one the user made.
    if (g_mkdir_with_parents (where.c_str(), 0777 & ~downloads.userUmask) != 0 || ! g_file_test (where.c_str(), G_FILE_TEST_IS_DIR))
    {
        downloads.refuse (download, where, "the download folder cannot be made");
        // TRUE: the destination is decided here, refused or not, and the engine chooses none of
        // its own.
        return TRUE;
    }

    // A missing suggestion becomes empty, which safeName turns into "download".
    const auto name = DownloadName::freeName (suggestedName != nullptr ? suggestedName : "", [&] (const std::string& candidate) {
        const auto path = where + "/" + candidate;
        // Taken means a file exists there, or a download under way already has the path.
        return downloads.underWay.count (path) > 0 || g_file_test (path.c_str(), G_FILE_TEST_EXISTS);
    });

    if (name.empty())
    {
        downloads.refuse (download, where, "no free name for it there");
        return TRUE;
    }

    const auto path = where + "/" + name;
    downloads.underWay.insert (path);
    g_object_set_data_full (G_OBJECT (download), destinationKey, g_strdup (path.c_str()), g_free);
    // Should a file appear at the path after the check, the engine does not write over it.
    webkit_download_set_allow_overwrite (download, FALSE);
    webkit_download_set_destination (download, path.c_str());
    return TRUE;
}

void Downloads::refuse (WebKitDownload* download, const std::string& where, const std::string& why)
{
    // Said here: the engine's own end of a download without a destination names no file.
    channel.send ({ WebViewKind::downloadFinished, { WebViewMessage::sendable (where), why } });
    webkit_download_cancel (download);
}

void Downloads::finished (WebKitDownload* download, gpointer self)
{
    static_cast<Downloads*> (self)->report (download, {});
}

void Downloads::failed (WebKitDownload* download, GError* error, gpointer self)
{
    // An empty error means success, so a failure without a message still says something.
    static_cast<Downloads*> (self)->report (download, error != nullptr ? error->message : "unknown error");
}

void Downloads::report (WebKitDownload* download, const std::string& error)
{
    const auto* destination = static_cast<const char*> (g_object_get_data (G_OBJECT (download), destinationKey));

    // A failed download also says that it finished; only the first word counts.
    if (destination == nullptr)
        return;

    const std::string path = destination;
    underWay.erase (path);

    if (error.empty())
        chmod (path.c_str(), 0666 & ~userUmask);

    channel.send ({ WebViewKind::downloadFinished, { WebViewMessage::sendable (path), WebViewMessage::sendable (error) } });
    // Replacing the data frees the old path through its g_free destroy notify.
    g_object_set_data (G_OBJECT (download), destinationKey, nullptr);
}
