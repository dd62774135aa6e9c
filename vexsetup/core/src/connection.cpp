// SPDX-License-Identifier: MIT
// The connection test and the page request.
#include <curl/curl.h>

#include <sstream>

#include "text.h"
#include "vexsetup/desktop_services.h"

namespace vexsetup {

bool HasRouteBesidesLoopback(std::string_view routeTable) {
    constexpr unsigned kRouteUp = 0x0001; // RTF_UP
    std::vector<std::string> lines = SplitLines(routeTable);
    for (std::size_t i = 1; i < lines.size(); ++i) { // line 0 is the column header
        std::istringstream fields(lines[i]);
        std::string iface, destination, gateway, flags;
        if (!(fields >> iface >> destination >> gateway >> flags)) continue;
        unsigned long bits = 0;
        try {
            bits = std::stoul(flags, nullptr, 16);
        } catch (const std::exception&) {
            continue;
        }
        if (iface != "lo" && (bits & kRouteUp)) return true;
    }
    return false;
}

bool IsConnected() {
    auto table = ReadWholeFile("/proc/net/route");
    return table && HasRouteBesidesLoopback(*table);
}

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

struct CurlEasy {
    CURL* handle = curl_easy_init();
    curl_slist* headers = nullptr;
    ~CurlEasy() {
        curl_slist_free_all(headers);
        if (handle) curl_easy_cleanup(handle);
    }
};

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

} // namespace

std::string DownloadHTML(const std::string& url) {
    static CurlGlobal global;
    CurlEasy curl;
    if (!curl.handle) throw DownloadError("Unable to initialize Wininet");
    std::string body;
    curl.headers = curl_slist_append(curl.headers, "Cache-Control: no-cache");
    curl.headers = curl_slist_append(curl.headers, "Pragma: no-cache");
    curl_easy_setopt(curl.handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.handle, CURLOPT_USERAGENT, "DownloadHTML");
    curl_easy_setopt(curl.handle, CURLOPT_HTTPHEADER, curl.headers);
    curl_easy_setopt(curl.handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl.handle, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl.handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // The caller's thread waits for the page; a dead server must not hold it forever.
    curl_easy_setopt(curl.handle, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl.handle, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(curl.handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.handle, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl.handle, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(curl.handle) != CURLE_OK) throw DownloadError("Cannot open URL " + url);
    return body;
}

} // namespace vexsetup
