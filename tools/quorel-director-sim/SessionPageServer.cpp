/*
 * Serves a simulated session page over HTTP with cpp-httplib or, in hang mode, accepts TCP
 * connections on a raw socket and holds them unanswered. start() ends whatever runs and begins one
 * of the two, each on serverThread; stop() ends it, joins that thread and then releases the held
 * connections and the listening socket. The page comes from a template whose placeholders
 * pageText() fills. The page and the status are atomic because the command thread may change them
 * while requests are served. The site, redirect and login settings are read when routes are
 * registered or requests answered.
 */
#include "SessionPageServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// The page's own script: it reads what the client hands it through the framework's bridge and
// calls the native function the way the framework's own front-end library does.
const char* const pageTemplate = R"html(<!doctype html>
<html>
<head>
<meta charset="utf-8">
<title>Quorel Director session</title>
<style>
  body { background: #1b5e20; color: #e8f5e9; font-family: sans-serif; margin: 0; }
  #back { position: absolute; left: 20px; top: 20px; width: 240px; height: 80px; font-size: 20px;
          background: #2d5bc1; color: #ffffff; border: 0; border-radius: 7px; }
  #state { position: absolute; left: 20px; top: 130px; font-size: 22px; }
</style>
</head>
<body>
<button id="back">Back to sessions</button>
<div id="state"></div>
@ERROR_MARKER@
<script>
(function () {
  var bridge = window.__JUCE__;
  var data = bridge && bridge.initialisationData ? bridge.initialisationData : null;
  var insideClient = !!(data && data.app && data.app[0] === "true");
  var nextResultId = 0;

  document.getElementById("state").textContent =
    insideClient ? "Running inside Quorel Client" : "Running outside Quorel Client";

  // Reports to the simulator; then, when given, runs what follows once the report is out (or
  // has failed, or has waited half a second for a server that does not answer).
  function report(what, then) {
    var body = { what: what, app: data ? data.app : null,
                 functions: data ? data.__juce__functions : null, insideClient: insideClient };
    var request = new XMLHttpRequest();
    request.open("POST", "/report");
    request.timeout = 500;
    if (then)
      request.onloadend = then;
    request.setRequestHeader("Content-Type", "application/json");
    request.send(JSON.stringify(body));
  }

  // Going back stops the page's loads, so the report goes first.
  function backToSelector() {
    report("back", function () {
      if (bridge && bridge.backend)
        bridge.backend.emitEvent("__juce__invoke",
                                 { name: "backToSelectorFunction", params: [], resultId: nextResultId++ });
    });
  }

  document.getElementById("back").addEventListener("click", backToSelector);
  report("loaded");

  var backAfter = @BACK_AFTER@;
  if (backAfter >= 0)
    setTimeout(backToSelector, backAfter);
})();
</script>
</body>
</html>
)html";

// Replaces only the first occurrence, which is enough because each placeholder appears once in the
// template.
void replace (std::string& text, const std::string& what, const std::string& with)
{
    text.replace (text.find (what), what.size(), with);
}
} // namespace

SessionPageServer::SessionPageServer (EventLog& logToUse, Page pageToServe, int backAfter)
    : log (logToUse), page (pageToServe), backAfterMs (backAfter)
{
}

SessionPageServer::~SessionPageServer()
{
    stop();
}

std::string SessionPageServer::pageText() const
{
    std::string text = pageTemplate;
    // The error page gains the quorel-error element, and the session page gets nothing in its
    // place.
    replace (text, "@ERROR_MARKER@", page == Page::errorMarker ? "<div id=\"quorel-error\">Quorel Client is not installed on this server.</div>" : "");
    // The default of -1 gives "var backAfter = -1;", so the script schedules no automatic call
    // back.
    replace (text, "@BACK_AFTER@", std::to_string (backAfterMs));
    return text;
}

void SessionPageServer::setPage (Page newPage)
{
    page = newPage;
}

void SessionPageServer::setStatus (int newStatus)
{
    status = newStatus;
}

void SessionPageServer::setSite (const juce::File& folder)
{
    site = folder;
}

void SessionPageServer::setRedirect (const std::string& url)
{
    redirect = url;
}

void SessionPageServer::setLogin (const std::string& userAndPassword)
{
    login = userAndPassword;
}

void SessionPageServer::setSlowness (int milliseconds)
{
    slownessMs = milliseconds;
}

// Compares the Authorization header exactly with "Basic " plus the Base64 of login; for login
// "a:b" the header must be "Basic YTpi". On a mismatch it fills the response with a 401 and a
// WWW-Authenticate challenge so a browser prompts, and callers must return without overwriting it.
bool SessionPageServer::isLoggedIn (const httplib::Request& request, httplib::Response& response) const
{
    if (login.empty())
        return true;

    if (request.get_header_value ("Authorization") == "Basic " + juce::Base64::toBase64 (login).toStdString())
    {
        log.write ("login-accepted", { { "path", juce::String (request.path) } });
        return true;
    }

    log.write ("login-asked", { { "path", juce::String (request.path) }, { "given", request.has_header ("Authorization") } });
    response.status = 401;
    response.set_header ("WWW-Authenticate", "Basic realm=\"Quorel Director\"");
    response.set_content ("<!doctype html><title>401</title><p>A user name and password are needed.</p>", "text/html; charset=utf-8");
    return false;
}

// Logs every request first, so even redirected and refused requests are reported.
void SessionPageServer::servePage (const httplib::Request& request, httplib::Response& response) const
{
    log.write ("page-requested", { { "path", juce::String (request.path) },
                                   { "userAgent", juce::String (request.get_header_value ("User-Agent")) },
                                   { "remote", juce::String (request.remote_addr) },
                                   { "local", juce::String (request.local_addr) } });

    // The redirect is checked before the login, so it is given without credentials.
    if (! redirect.empty())
    {
        response.set_redirect (redirect);
        return;
    }

    if (! isLoggedIn (request, response))
        return;

    response.status = status;
    response.set_header ("Cache-Control", "no-store");
    // With a site, its index.html replaces the built-in page; the configured status applies to
    // either.
    auto text = site != juce::File() ? site.getChildFile ("index.html").loadFileAsString().toStdString() : pageText();

    if (slownessMs <= 0)
    {
        response.set_content (text, "text/html; charset=utf-8");
        return;
    }

    // Twenty pieces, one after another, over the whole time. Of a known length, so that the page
    // is sent as it is: a compressed body would be held back until its end.
    const auto size = text.size();
    // The text is moved into the provider so it lives as long as the response. Each call sleeps
    // slownessMs / 20 and writes at most one piece; taking the minimum with length keeps the last
    // piece inside the page. For a 1000-byte page with --slow 2000, a piece is 51 bytes and the
    // pause 100 ms, so 19 full pieces plus one of 31 bytes take about two seconds.
    response.set_content_provider (size, "text/html; charset=utf-8",
                                   [text = std::move (text), pause = slownessMs / 20] (size_t offset, size_t length, httplib::DataSink& sink) {
                                       const auto piece = text.size() / 20 + 1;
                                       std::this_thread::sleep_for (std::chrono::milliseconds (pause));
                                       return sink.write (text.data() + offset, std::min (piece, length));
                                   });
}

// Serves any path other than "/" from the site folder, with the leading slash stripped so the path
// is relative to the folder.
void SessionPageServer::serveSiteFile (const httplib::Request& request, httplib::Response& response) const
{
    const auto path = juce::String (request.path).fromFirstOccurrenceOf ("/", false, false);
    const auto file = site.getChildFile (path);
    log.write ("file-requested", { { "path", juce::String (request.path) } });

    if (! isLoggedIn (request, response))
        return;

    // Only what lies in the folder.
    if (path.contains ("..") || ! file.isAChildOf (site) || ! file.existsAsFile())
    {
        response.status = 404;
        return;
    }

    static const std::map<juce::String, const char*> types { { "html", "text/html; charset=utf-8" }, { "js", "text/javascript" }, { "css", "text/css" }, { "json", "application/json" }, { "svg", "image/svg+xml" }, { "png", "image/png" } };
    // The extension is lowercased without its dot, so "logo.PNG" gets image/png; unknown
    // extensions get application/octet-stream.
    const auto type = types.find (file.getFileExtension().substring (1).toLowerCase());
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    response.set_header ("Cache-Control", "no-store");

    // Only files under attachments/ get a Content-Disposition that makes the browser download
    // them.
    if (path.startsWith ("attachments/"))
        response.set_header ("Content-Disposition", ("attachment; filename=\"" + file.getFileName() + "\"").toStdString());
    response.set_content (static_cast<const char*> (data.getData()), data.getSize(), type != types.end() ? type->second : "application/octet-stream");
}

bool SessionPageServer::start (const std::string& address, int port, Mode mode)
{
    // A server that is running goes first, on its own thread's terms.
    stop();

    const auto started = mode == Mode::hang ? startHanging (address, port) : startServing (address, port);

    if (started)
        log.write ("http-listening", { { "address", juce::String (address) }, { "port", port }, { "mode", mode == Mode::hang ? "hang" : "serve" } });

    return started;
}

namespace
{
// A restarted server binds its port again at once, though connections of the last one linger
// there (TIME_WAIT); and, unlike with port reuse, never beside another server.
void reuseAddress (int socket)
{
    int on = 1;
    setsockopt (socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof (on));
}
} // namespace

// Routes are registered here, so a site set after start() gets its file route only at the next
// start. "/" matches only the root, "/.+" matches every other path, and POST /report logs the
// page's JSON body.
bool SessionPageServer::startServing (const std::string& address, int port)
{
    server = std::make_unique<httplib::Server>();
    server->set_socket_options (reuseAddress);

    // A connection serves one request: a browser's idle connection would otherwise hold the
    // server's stop for seconds (its keep-alive wait), during which the port refuses connections
    // and a switch to hanging would look like a server that went away.
    server->set_keep_alive_max_count (1);

    server->Get ("/", [this] (const httplib::Request& request, httplib::Response& response) { servePage (request, response); });

    if (site != juce::File())
        server->Get (R"(/.+)", [this] (const httplib::Request& request, httplib::Response& response) { serveSiteFile (request, response); });

    server->Post ("/report", [this] (const httplib::Request& request, httplib::Response& response) {
                      log.write ("page-report", { { "report", juce::JSON::parse (juce::String (request.body)) } });
                      response.set_content ("{}", "application/json"); });

    // Dropping the server on failure keeps stop() treating nothing as running.
    if (! server->bind_to_port (address, port))
    {
        server.reset();
        return false;
    }

    // listen_after_bind blocks on serverThread until stop() calls server->stop().
    serverThread = std::thread ([this] { server->listen_after_bind(); });
    return true;
}

bool SessionPageServer::startHanging (const std::string& address, int port)
{
    // Listens on IPv4 only; the backlog of 16 bounds connections waiting to be accepted.
    listener = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    reuseAddress (listener);

    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons ((std::uint16_t) port);
    inet_pton (AF_INET, address.c_str(), &local.sin_addr);

    if (bind (listener, reinterpret_cast<sockaddr*> (&local), sizeof (local)) != 0 || listen (listener, 16) != 0)
    {
        // The listener is reset to -1, so stop() sees no hanging server.
        close (std::exchange (listener, -1));
        return false;
    }

    // A new pipe for each start, because stop() leaves its byte unread and an old pipe would stay
    // readable.
    stopHolding = std::make_unique<StopPipe>();
    serverThread = std::thread ([this] { holdConnections(); });
    return true;
}

// Accepts until stopped and never reads from or writes to a connection; each one stays open until
// stop() closes it. Failed accepts are skipped.
void SessionPageServer::holdConnections()
{
    while (stopHolding->waitForReadable (listener))
    {
        sockaddr_in remote {};
        socklen_t remoteLength = sizeof (remote);
        const auto connection = accept4 (listener, reinterpret_cast<sockaddr*> (&remote), &remoteLength, SOCK_CLOEXEC);

        if (connection < 0)
            continue;

        char remoteText[INET_ADDRSTRLEN] = {};
        inet_ntop (AF_INET, &remote.sin_addr, remoteText, sizeof (remoteText));
        // Only this thread touches heldConnections while it runs; stop() joins it before closing
        // them.
        heldConnections.push_back (connection);
        log.write ("http-connection-held", { { "remote", juce::String (remoteText) } });
    }
}

// Does nothing when neither kind of server runs, so calling it twice, or from the destructor after
// a stop, is harmless.
void SessionPageServer::stop()
{
    if (server == nullptr && listener < 0)
        return;

    if (server != nullptr)
    {
        server->stop();
    }
    else
    {
        stopHolding->stop();
    }

    // Joining comes before closing the sockets so the thread never polls or accepts on a closed
    // descriptor.
    if (serverThread.joinable())
        serverThread.join();

    server.reset();

    for (auto fd : heldConnections)
        close (fd);

    heldConnections.clear();

    stopHolding.reset();

    if (listener >= 0)
        close (std::exchange (listener, -1));

    // Logged only when a server was actually running.
    log.write ("http-stopped");
}
