#pragma once

#include "DownloadLimit.h"
#include "ParentChannel.h"

#include <webkit2/webkit2.h>

#include <set>
#include <string>

// What the page offers for download (a download link, an attachment, a document the view cannot
// show) is saved in the user's download folder (XDG_DOWNLOAD_DIR, else ~/Downloads) under a free
// name (DownloadName), never over a file that is there; the client hears how each ended. A saved
// file gets the permissions the user's umask gives files (the child itself keeps its own files
// private). A page starts at most DownloadLimit::perMinute a minute.
class Downloads final
{
public:
    Downloads (WebKitWebContext* context, ParentChannel& channel, mode_t userUmask);

    // Whether a main document is one to save rather than to show: an attachment, or a type the
    // view cannot show.
    static bool isDownload (WebKitResponsePolicyDecision* decision);

    Downloads (const Downloads&) = delete;
    Downloads& operator= (const Downloads&) = delete;

private:
    static void started (WebKitWebContext*, WebKitDownload* download, gpointer self);
    static gboolean decideDestination (WebKitDownload* download, gchar* suggestedName, gpointer self);
    static void finished (WebKitDownload* download, gpointer self);
    static void failed (WebKitDownload* download, GError* error, gpointer self);

    static std::string folder();
    void report (WebKitDownload* download, const std::string& error);
    void refuse (WebKitDownload* download, const std::string& where, const std::string& why);

    ParentChannel& channel;
    const mode_t userUmask;
    std::set<std::string> underWay;
    DownloadLimit limit;
};
