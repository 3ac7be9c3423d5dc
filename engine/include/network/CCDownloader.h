#pragma once
// Downloads on top of the HttpClient: each data task fetches one URL into
// memory. At most `maxConcurrent` tasks of one downloader are on the wire at
// once; the others wait in order in the client's queue of this downloader,
// whose worker starts the next as soon as one ends. Every task ends with
// exactly one callback,
// on the main thread and never before createDownloadDataTask has returned:
// onDataTaskSuccess with the bytes (a 2xx answer), or onTaskError.
//
// Destroying the downloader cancels its tasks: the ones waiting never start,
// the transfers already on the wire stop (their connections close) and no
// callback comes for any task any more.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN
namespace network {

class DownloadTask {
 public:
  std::string identifier;
  std::string requestURL;
};

class Downloader {
 public:
  // onTaskError's error codes: the transfer failed (the internal code is
  // libcurl's) or the server answered with a status outside 2xx (the
  // internal code is 22, libcurl's "HTTP returned error"; the text names the
  // status).
  static constexpr int ERROR_TRANSFER = -1;
  static constexpr int ERROR_HTTP = -2;
  static constexpr int CURL_HTTP_RETURNED_ERROR = 22;

  explicit Downloader(int maxConcurrent = 6);
  ~Downloader();
  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  std::function<void(const DownloadTask& task, std::vector<unsigned char>& data)> onDataTaskSuccess;
  std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal, const std::string& errorText)>
      onTaskError;

  std::shared_ptr<const DownloadTask> createDownloadDataTask(const std::string& url,
                                                             const std::string& identifier = "");

  // Redirects a transfer may follow (below 0: the client's limit).
  void setMaxRedirects(int count) { _maxRedirects = count; }
  // Tasks not yet called back.
  size_t unfinishedTasks() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> _shared;
  int _maxRedirects = -1;
};

}  // namespace network
NS_CC_END
