#pragma once

#include <string>

// Which documents are the session's own. The pages of the server that the client loaded (its
// scheme, host and port: its origin) are; so are blank documents, which a page fills itself,
// and a page's own blob: documents. Everything else is another server's, shown nowhere in the
// client (another server's window or page goes to the desktop's browser, if anywhere).
namespace OriginRule
{
// "scheme://host:port" of an http or https URL (host in lower case, the scheme's port where none
// is given); empty for any other URL.
std::string originOf (const std::string& url);

// Whether a document at this URL belongs to the pages of this origin. With no origin yet (no
// load of the client's so far), nothing does but blank documents.
bool isOfOrigin (const std::string& url, const std::string& origin);

// Whether the URL may be handed to the desktop's browser at all: http and https only, without
// line breaks or spaces that an opener could split at.
bool mayBeHandedOver (const std::string& url);
} // namespace OriginRule
