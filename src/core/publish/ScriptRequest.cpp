/*
 * Makes HTTP or HTTPS requests for the publish scripts with libcurl. CallScript sends one and
 * ignores both its outcome and its body, while FetchPage returns the body of a successful one.
 * Both go through SetUp for the address, time limit and redirect rules. StopWhenAsked lets the
 * caller's stop function end either transfer from the progress callback.
 */
#include "core/publish/ScriptRequest.h"

#include "core/base/Error.h"
#include "core/net/CurlHandle.h"

namespace fotoloom {

namespace {

constexpr size_t kMaxPage = 4 * 1024 * 1024;

size_t Discard(char*, size_t size, size_t count, void*) {
  return size * count;
}

size_t Collect(char* data, size_t size, size_t count, void* page) {
  auto* text = static_cast<std::string*>(page);
  // Returning fewer bytes than given makes libcurl end the transfer with a write error, which
  // FetchPage throws; a page over 4 MiB is never returned.
  if (text->size() + size * count > kMaxPage) return 0;
  text->append(data, size * count);
  return size * count;
}

void SetUp(CURL* curl, const std::string& url, long limit_ms) {
  curl_easy_setopt(curl, CURLOPT_URL, RequestAddress(url).c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limit_ms);
  // At most five redirects are followed, and only to http or https, the same schemes the first
  // request may use.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

// A nonzero return aborts the transfer; an empty function never stops it.
int StopWhenAsked(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& asked = *static_cast<const std::function<bool()>*>(stop);
  return asked && asked() ? 1 : 0;
}

}  // namespace

std::string RequestAddress(const std::string& url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes, space, DEL, bytes from 0x80 up, the double quote, angle brackets and backtick
    // become %XX in upper-case hex; e.g. a space becomes %20. '%' itself is kept, so escapes
    // already present pass through.
    if (byte <= ' ' || byte >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`') {
      result += '%';
      result += kHex[byte >> 4];
      result += kHex[byte & 15];
    } else {
      result += c;
    }
  }
  return result;
}

void CallScript(const std::string& url, std::chrono::milliseconds limit,
                const std::function<bool()>& stop) {
  char error[CURL_ERROR_SIZE];
  try {
    TCurlHandle curl = NewCurlHandle(error);
    SetUp(curl.get(), url, static_cast<long>(limit.count()));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, &StopWhenAsked);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &stop);
    // The result is not checked: a script call that fails or is stopped is not reported.
    curl_easy_perform(curl.get());
  } catch (const Error&) {
    // a request that cannot even be made goes unnoticed like one that fails
  }
}

std::string FetchPage(const std::string& url, const std::function<bool()>& stop) {
  char error[CURL_ERROR_SIZE];
  TCurlHandle curl = NewCurlHandle(error);
  // Pages get a fixed 30 s limit, and FAILONERROR turns an HTTP status of 400 or more into a
  // libcurl error instead of returned content.
  SetUp(curl.get(), url, 30000);
  std::string page;
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &page);
  curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, &StopWhenAsked);
  curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &stop);
  const CURLcode code = curl_easy_perform(curl.get());
  if (code != CURLE_OK) throw Error(CurlReason(code, error));
  return page;
}

}  // namespace fotoloom
