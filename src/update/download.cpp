/*
 * Runs one blocking curl transfer into a newly created file. While curl_easy_perform runs, it
 * calls on_body on the same thread, which writes each block and counts it in the Transfer. on_body
 * can only stop curl, not explain why, so it leaves flags there that download_file reads
 * afterwards to choose the error text.
 */
#include "src/update/download.h"

#include <curl/curl.h>

#include <chrono>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/owned.h"
#include "src/auth/curl_handle.h"
#include "src/auth/http.h"

namespace tt::update {

namespace {

// Borrows the handle, the file and the callback from download_file, whose frame outlives the
// transfer.
struct Transfer {
  CURL* curl = nullptr;
  std::FILE* out = nullptr;
  const std::function<void(const DownloadEvent&)>* on_event = nullptr;
  std::uint64_t max_bytes = 0;
  std::uint64_t received = 0;
  std::uint64_t unreported = 0;
  bool started = false;
  bool too_large = false;
  bool write_failed = false;
  long status = 0;
  std::chrono::steady_clock::time_point last_report;

  void start() {
    // Called for each block and once more at the end, so a download with an empty body still
    // reports Started.
    if (started) return;
    started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    DownloadEvent event{DownloadEvent::Started};
    // curl gives -1 when the server sent no length; content_length then stays empty.
    if (length >= 0) event.content_length = static_cast<std::uint64_t>(length);
    (*on_event)(event);
    last_report = std::chrono::steady_clock::now();
  }

  void report(bool force) {
    auto now = std::chrono::steady_clock::now();
    // Zero bytes are never reported, even when forced.
    if (unreported == 0 || (!force && now - last_report < std::chrono::milliseconds(50))) return;
    DownloadEvent event{DownloadEvent::Progress};
    event.chunk_length = unreported;
    unreported = 0;
    last_report = now;
    (*on_event)(event);
  }
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t bytes = size * count;
  curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &t->status);
  // Claiming the bytes as handled keeps curl going, so the caller can report the HTTP status
  // instead of a write error.
  if (t->status < 200 || t->status > 299) return bytes;  // an error page: read and dropped
  t->start();
  // Checked before writing, so the file never grows past max_bytes; exactly max_bytes is still
  // accepted.
  if (t->received + bytes > t->max_bytes) {
    t->too_large = true;
    // Returning fewer bytes than were offered makes curl abort the transfer.
    return 0;
  }
  if (std::fwrite(data, 1, bytes, t->out) != bytes) {
    t->write_failed = true;
    return 0;
  }
  t->received += bytes;
  t->unreported += bytes;
  t->report(false);
  return bytes;
}

}  // namespace

Status download_file(const DownloadRequest& request, const std::filesystem::path& file,
                     const std::function<void(const DownloadEvent&)>& on_event) {
  // The x mode makes fopen fail when the file already exists.
  Owned<std::FILE, std::fclose> out(std::fopen(file.c_str(), "wbx"));
  if (!out) return fail("The update could not be saved: " + std::string(std::strerror(errno)));
  auth::CurlEasy curl = auth::new_curl();
  if (!curl) return fail("The HTTP client could not be created.");
  auth::CurlHeaders headers;
  for (const auto& line : request.headers) auth::append_header(headers, line);
  Transfer transfer;
  transfer.curl = curl.get();
  transfer.out = out.get();
  transfer.on_event = &on_event;
  transfer.max_bytes = request.max_bytes;
  char detail[CURL_ERROR_SIZE] = "";
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // The first address may be plain http, but a redirect may lead only to https.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  // Keeps curl from using signals for timeouts, which do not suit a program with threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
  // A stalled download ends: less than 1 byte a second for 60 s.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
  CURLcode rc = curl_easy_perform(h);
  // Read again because a response without a body never reaches on_body.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &transfer.status);
  // The flags come before rc, which for both would only say that writing failed. The limit is
  // shown in whole MiB: 512 << 20 prints as 512.
  if (transfer.too_large) return fail("The update is larger than " + std::to_string(request.max_bytes >> 20) + " MiB.");
  if (transfer.write_failed) return fail("The update could not be saved: the disk may be full.");
  if (transfer.status == 0) return fail("The update could not be downloaded: " + std::string(*detail ? detail : curl_easy_strerror(rc)));
  if (transfer.status < 200 || transfer.status > 299)
    return fail("The update could not be downloaded: the server answered " + auth::status_text(transfer.status) + ".");
  if (rc != CURLE_OK)
    return fail("The update download was cut off: " + std::string(*detail ? detail : curl_easy_strerror(rc)));
  // fflush hands the buffered bytes to the kernel and fsync puts them on disk, so Finished is not
  // sent for data that could still fail to be written.
  if (std::fflush(out.get()) != 0 || ::fsync(fileno(out.get())) != 0)
    return fail("The update could not be saved: " + std::string(std::strerror(errno)));
  transfer.start();
  // Forced, to report the bytes that arrived within the last 50 ms.
  transfer.report(true);
  on_event(DownloadEvent{DownloadEvent::Finished});
  return {};
}

}  // namespace tt::update
